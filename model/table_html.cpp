// The HTML of a pasted or imported table (see table_html.h): tags, comments and entities, the rows
// of its tables, and the text a page without a table shows.
#include "model/table_html.h"

#include <algorithm>
#include <utility>

#include "model/limits.h"

namespace {

unsigned FoldAscii(unsigned c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
bool IsAsciiLetterOrDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A line break inside an HTML cell (<br>, or a paragraph or block that starts or ends there).
constexpr char16_t kCellLineBreak = u'\n';

// Whether an HTML tag breaks the line of the text around it: "2<br>3" is two numbers, never 23.
bool BreaksLine(const std::u16string& tag) { return tag == u"BR" || tag == u"P" || tag == u"DIV" || tag == u"LI"; }

// An HTML cell's text as it is read: its blanks (the page source's line breaks among them, which
// reach here as spaces) made one space, none at its ends or beside a line break.
std::u16string HtmlCellText(const std::u16string& content) {
  std::u16string text;
  for (char16_t c : content) {
    if (c == u' ' && (text.empty() || text.back() == u' ' || text.back() == kCellLineBreak)) continue;
    if (c == kCellLineBreak && !text.empty() && text.back() == u' ') text.pop_back();
    text.push_back(c);
  }
  size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == u' ' || text[begin] == kCellLineBreak)) ++begin;
  while (end > begin && (text[end - 1] == u' ' || text[end - 1] == kCellLineBreak)) --end;
  return TrimmedText(text.data() + begin, text.data() + end);
}


// A tab or a line break of a page's source: a blank in the text it shows.
bool IsSourceBreak(char16_t c) { return c == u'\t' || c == u'\r' || c == u'\n'; }

// One step through an HTML text: a character of its text (an entity read), or a tag by its name
// (ASCII letters in upper case) and whether it closes; kEnd at the end of the text, or of a tag or
// a comment left open there. Comments are passed over whatever tags they show.
struct HtmlStep {
  enum Kind { kCharacter, kTag, kEnd } kind = kEnd;
  char16_t c = 0;
  std::u16string tag;
  bool closing = false;
};

// The character an HTML entity at `at` ('&') stands for; `at` moves behind it. Without a known
// entity there, '&' itself.
char16_t ReadEntity(const std::u16string& text, size_t& at) {
  static const struct {
    const char16_t* name;
    char16_t c;
  } kEntities[] = {{u"nbsp", 0x00A0}, {u"minus", 0x2212}, {u"amp", u'&'},    {u"lt", u'<'},
                   {u"gt", u'>'},     {u"quot", u'"'},    {u"apos", u'\''},  {u"thinsp", 0x2009},
                   {u"ensp", 0x2002}, {u"emsp", 0x2003},  {u"ndash", 0x2013}, {u"mdash", 0x2014},
                   {u"times", 0x00D7}};
  const size_t semicolon = text.find(u';', at);
  if (semicolon == std::u16string::npos || semicolon - at > static_cast<size_t>(limits::kHtmlEntityChars) ||
      semicolon == at + 1)
    return text[at++];
  const std::u16string name = text.substr(at + 1, semicolon - at - 1);
  char32_t c = 0;
  if (name[0] == u'#') {
    const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
    for (size_t i = hex ? 2 : 1; i < name.size() && c <= 0xFFFF; ++i) {
      const char16_t d = name[i];
      const int digit = d >= u'0' && d <= u'9'                    ? d - u'0'
                        : hex && d >= u'a' && d <= u'f'            ? d - u'a' + 10
                        : hex && d >= u'A' && d <= u'F'            ? d - u'A' + 10
                                                                   : -1;
      if (digit < 0) return text[at++];
      c = c * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    }
    // A character beyond one unit, or none, is no cell's: the entity stays text.
    if (c == 0 || c > 0xFFFF || name.size() == (hex ? 2u : 1u)) return text[at++];
  } else {
    for (const auto& entity : kEntities)
      if (name == entity.name) c = entity.c;
    if (c == 0) return text[at++];
  }
  at = semicolon + 1;
  return static_cast<char16_t>(c);
}

HtmlStep NextHtmlStep(const std::u16string& text, size_t& at) {
  HtmlStep step;
  while (at < text.size()) {
    if (text[at] != u'<') {
      step.kind = HtmlStep::kCharacter;
      step.c = text[at] == u'&' ? ReadEntity(text, at) : text[at++];
      return step;
    }
    if (text.compare(at, 4, u"<!--") == 0) {
      const size_t end = text.find(u"-->", at + 4);
      if (end == std::u16string::npos) break;
      at = end + 3;
      continue;
    }
    const size_t tagEnd = text.find(u'>', at);
    if (tagEnd == std::u16string::npos) break;
    size_t name = at + 1;
    step.closing = name < tagEnd && text[name] == u'/';
    if (step.closing) ++name;
    for (; name < tagEnd && IsAsciiLetterOrDigit(text[name]); ++name)
      step.tag.push_back(static_cast<char16_t>(FoldAscii(text[name])));
    at = tagEnd + 1;
    step.kind = HtmlStep::kTag;
    return step;
  }
  at = text.size();
  step.kind = HtmlStep::kEnd;
  return step;
}

// Whether an HTML element's content is never shown: a page's head, its styles and scripts.
bool HidesContent(const std::u16string& tag) {
  return tag == u"HEAD" || tag == u"TITLE" || tag == u"STYLE" || tag == u"SCRIPT";
}

}  // namespace

// Whether the text holds "<html" in any case: an HTML file or a web page's table, wherever the tag
// stands (at the very first character too).
bool HoldsHtmlTag(const std::u16string& text) {
  static const char kTag[] = "<HTML";
  const size_t length = sizeof kTag - 1;
  for (size_t at = text.find(u'<'); at != std::u16string::npos && at + length <= text.size();
       at = text.find(u'<', at + 1)) {
    size_t i = 1;
    while (i < length && FoldAscii(text[at + i]) == static_cast<unsigned>(kTag[i])) ++i;
    if (i == length) return true;
  }
  return false;
}

std::vector<TextRow> HtmlTableRows(const std::u16string& text) {
  std::vector<TextRow> rows;
  TextRow row;
  std::u16string content;
  bool inRow = false, inCell = false, inHeading = false;
  auto closeCell = [&] {
    if (inCell) row.cells.push_back(HtmlCellText(content));
    content.clear();
    inCell = false;
  };
  auto closeRow = [&] {
    closeCell();
    inHeading = false;
    if (!inRow && row.cells.empty()) return;
    row.number = static_cast<int32_t>(rows.size() + 1);
    DropIfEmpty(row);
    rows.push_back(std::move(row));
    row = TextRow();
    inRow = false;
  };
  size_t at = 0;
  for (HtmlStep step = NextHtmlStep(text, at); step.kind != HtmlStep::kEnd; step = NextHtmlStep(text, at)) {
    if (step.kind == HtmlStep::kCharacter) {
      if (inCell && !inHeading) content.push_back(IsSourceBreak(step.c) ? u' ' : step.c);
      continue;
    }
    const std::u16string& tag = step.tag;
    if (tag == u"TR" || (tag == u"TABLE" && step.closing)) {
      closeRow();
      inRow = tag == u"TR" && !step.closing;
    } else if (tag == u"TD") {
      closeCell();
      inHeading = false;
      inCell = !step.closing;
    } else if (tag == u"TH") {
      closeCell();
      inHeading = !step.closing;
    } else if (inCell && BreaksLine(tag)) {
      content.push_back(kCellLineBreak);
    }
  }
  closeRow();
  return rows;
}

std::u16string HtmlShownText(const std::u16string& page) {
  static const std::u16string kFragmentBegin = u"<!--StartFragment-->", kFragmentEnd = u"<!--EndFragment-->";
  const size_t fragment = page.find(kFragmentBegin);
  const size_t fragmentEnd = fragment == std::u16string::npos ? fragment : page.find(kFragmentEnd, fragment);
  const std::u16string shown =
      fragmentEnd != std::u16string::npos
          ? page.substr(fragment + kFragmentBegin.size(), fragmentEnd - fragment - kFragmentBegin.size())
          : page.substr(std::min(page.find(u'<'), page.size()));
  std::u16string content;
  int hidden = 0;  // open elements whose content is not shown
  size_t at = 0;
  for (HtmlStep step = NextHtmlStep(shown, at); step.kind != HtmlStep::kEnd; step = NextHtmlStep(shown, at)) {
    if (step.kind == HtmlStep::kCharacter) {
      if (!hidden) content.push_back(IsSourceBreak(step.c) ? u' ' : step.c);
    } else if (HidesContent(step.tag)) {
      hidden = std::max(hidden + (step.closing ? -1 : 1), 0);
    } else if (!hidden && BreaksLine(step.tag)) {
      // Paragraphs one after another are lines one after another, never blank lines between.
      while (!content.empty() && content.back() == u' ') content.pop_back();
      if (!content.empty() && content.back() != kCellLineBreak) content.push_back(kCellLineBreak);
    }
  }
  return HtmlCellText(content);
}
