// AboutBox: the modal "О программе..." form: picture, title, build version and purpose.
#pragma once
#include <string>

#include "ui/form.h"

class AboutBox : public CQelForm {
 public:
  AboutBox();
  ~AboutBox() override = default;
};

// "Версия: <build date> <build time>" in the compiler's formats.
std::u16string AboutVersionText();
