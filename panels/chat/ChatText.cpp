/*
 * Prepares a player's text for the chat box, by whole characters: one function cuts it to a byte
 * limit, the other escapes its angle brackets with '#'.
 */
#include "panels/chat/ChatText.h"

#include "engine/core/EngineText.h"

namespace panels {

std::string CutToWholeCharacters(std::string_view text, size_t maxBytes) {
  return std::string(WholeCharactersWithin(text, maxBytes));
}

std::string ShowBracketsLiterally(std::string_view whole) {
  const std::string_view text = WholeCharactersWithin(whole, SHOWN_CHAT_TEXT_BYTES);
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  // "##<" becomes "###<": the pair is copied as it is, then the '<' gets a '#' of its own. A lone
  // '#' at the end is copied alone.
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    // An escape the sender wrote ("##", "#<", "#>", "#/") stays one: its
    // second byte must not be escaped again.
    if (c == '#' && at + 1 < text.size()) {
      const char n = text[at + 1];
      if (n == '#' || n == '<' || n == '>' || n == '/') {
        out.append(text.substr(at, 2));
        at += 2;
        continue;
      }
    }
    if (c == '<' || c == '>') out += '#';
    const size_t bytes = CharacterBytes(text, at);
    out.append(text.substr(at, bytes));
    at += bytes;
  }
  return out;
}

}  // namespace panels
