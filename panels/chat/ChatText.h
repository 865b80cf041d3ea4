#pragma once
// Small operations on the GBK texts of the chat.

#include <string>
#include <string_view>

#include "engine/controls/CRichTextBox.h"

namespace panels {

// At most maxBytes bytes of the text, ending on a whole character: a
// two-byte character that does not fit is left out whole.
std::string CutToWholeCharacters(std::string_view text, size_t maxBytes);

// The most of another player's text one line of the chat box can show, carriage returns aside:
// each character (two bytes at most) makes a run, each "#" tag is five bytes at most.
constexpr size_t SHOWN_CHAT_TEXT_BYTES = 2 * size_t(RTB_MAX_APPEND_RUNS) + 5 * RTB_MAX_APPEND_TAGS;

// Another player's text as chat markup that shows its '<' and '>' as they
// were typed, so no tag of the sender's takes effect; faces ("#" and a name)
// and "#" colour letters keep working. Only what a line can show is made:
// the text is cut to SHOWN_CHAT_TEXT_BYTES first, on a whole character.
std::string ShowBracketsLiterally(std::string_view text);

}  // namespace panels
