// The word shown while a file waits for the busy program that shows it: the file, why it waits,
// and "Отмена".
#pragma once
#include <functional>
#include <string>

// Shows the word over the program's windows and runs `look` every little while until it answers
// true (the wait is over); false when the user cancelled first. The program's main form must
// exist.
bool WaitForFileOwner(const std::u16string& path, const std::function<bool()>& look);
