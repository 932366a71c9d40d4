// The HTML of a pasted or imported table: whether a text is a web page, the rows of its tables, and
// the text a page without a table shows.
#pragma once
#include <string>
#include <vector>

#include "model/table_text.h"

// Whether the text holds "<html" in any case: an HTML file or a web page's table, wherever the tag
// stands (at the very first character too).
bool HoldsHtmlTag(const std::u16string& text);

// The rows of the text's tables: TR elements, a row ending at its "</tr>", at the next "<tr" or at
// "</table>", numbered as they come, those without TD cells (headings of TH cells) too. A TD is a
// cell (its tags left out but a line break's, which stays a line break, entities read, blanks made
// one); TH cells are headings, never cells; comments hold nothing, whatever tags they show.
std::vector<TextRow> HtmlTableRows(const std::u16string& text);

// The text a page without a table shows, a line a paragraph: of a clipboard block the copied
// fragment it marks (else the page from its first tag, behind the block's header of offsets), tags
// left out with what a head, a title, a style or a script holds, entities read, blanks made one.
std::u16string HtmlShownText(const std::u16string& page);
