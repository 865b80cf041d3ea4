#pragma once
// Small operations on the GBK texts of the chat.

#include <string>
#include <string_view>

namespace panels {

// At most maxBytes bytes of the text, ending on a whole character: a
// two-byte character that does not fit is left out whole.
std::string CutToWholeCharacters(std::string_view text, size_t maxBytes);

// Another player's text as chat markup that shows its '<' and '>' as they
// were typed, so no tag of the sender's takes effect; faces ("#" and a name)
// and "#" colour letters keep working.
std::string ShowBracketsLiterally(std::string_view text);

}  // namespace panels
