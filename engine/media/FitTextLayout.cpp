/*
 * Fits a caption by trial: each pass derives a size from the box and the caption's byte count,
 * spreads the characters, tries two rows where the caption allows, then accepts the result or
 * shortens the caption and starts over. A one-byte character takes half a cell and a two-byte one
 * a whole cell, so n bytes at size s are s * n / 2 wide. Shortening removes at least one byte each
 * time, so the loop ends.
 */
#include "engine/media/FitTextLayout.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kMinimumSize = 12;

bool StartsTwoByte(char byte) { return static_cast<uint8_t>(byte) >= 0x80; }

struct CharacterCounts {
    int single = 0;  // one-byte characters
    int twoByte = 0;
};

CharacterCounts CountCharacters(const std::string& caption) {
    CharacterCounts counts;
    for (size_t i = 0; i < caption.size();) {
        if (StartsTwoByte(caption[i])) {
            ++counts.twoByte;
            i += 2;
        } else {
            ++counts.single;
            ++i;
        }
    }
    return counts;
}

int Even(int size) { return size / 2 * 2; }

// Caption of two-byte characters only, an even number of them: it may go in two rows.
bool SuitsTwoRows(const std::string& caption, const CharacterCounts& counts) {
    return counts.single == 0 && caption.size() % 4 == 0;
}

}  // namespace

void ShortenCaption(std::string& caption) {
    const size_t n = caption.size();
    if (n <= 2) {
        caption.clear();
    } else if (n <= 4) {
        caption.resize(StartsTwoByte(caption[0]) ? 2 : 1);
    } else {
        // Where both bytes of a character are high, an odd count means the last four bytes begin
        // in its middle, and dropping three keeps it whole: such a character followed by "abc"
        // becomes that character and "..".
        int highBytes = static_cast<int>(
            std::count_if(caption.end() - 4, caption.end(), [](char c) { return StartsTwoByte(c); }));
        caption.resize(n - (highBytes % 2 ? 3 : 4));
        caption += "..";
    }
}

TextOffset FitTextLayout(int width, int height, std::string& caption, TextStyle& style,
                         int marginX, int marginY, int fixedSize) {
    TextOffset offset;
    int hm = 0;
    bool shortened = false;
    for (;;) {
        int n = static_cast<int>(caption.size());
        if (n == 0) return offset;
        if (marginX != 0) hm = marginX;
        // Without a given margin half a cell stays free on each side, hence n + 2: a width of 100
        // and 2 bytes give 50, which a height of 30 then limits to 20.
        int s = marginX != 0 ? 2 * (width - 2 * hm) / n : 2 * width / (n + 2);
        int heightLimit = marginY != 0 ? height - 2 * marginY : static_cast<int>(height / 1.5);
        s = std::min(s, heightLimit);
        if (marginX == 0) hm = s / 2;
        int size = Even(fixedSize != 0 ? fixedSize : s);
        style.size = style.fullAdvance = size;
        const int minimum = std::max(kMinimumSize, (width <= height ? width : height) / 5);

        if (fixedSize != 0) {
            while ((width - 2 * hm) - size * n / 2 < 0) {
                ShortenCaption(caption);
                shortened = true;
                n = static_cast<int>(caption.size());
                if (n == 0) return offset;
            }
        }

        const CharacterCounts counts = CountCharacters(caption);
        // Gaps between characters in half-width units: the first character has none before it.
        const int gaps = StartsTwoByte(caption[0]) ? counts.single + 2 * (counts.twoByte - 1)
                                                   : (counts.single - 1) + 2 * counts.twoByte;
        offset.left = std::max(hm, (width - size * n / 2) / (gaps + 2));
        offset.top = (height - size) / 2;
        int spacing = 0;
        if ((n > 2 || (n > 1 && counts.single > 0)) && gaps > 0) {
            spacing = ((width - 2 * offset.left) - size * n / 2) / gaps;
        }
        style.charSpacing = spacing;
        style.lineSpacing = 0;
        // The division's remainder is shared between both sides. "ab" at size 20 in a width of 100
        // gets spacing 28 and left 26.
        offset.left = ((width - spacing * gaps) - size * n / 2) / 2;
        style.leftMargin = offset.left;

        if (SuitsTwoRows(caption, counts) && !shortened && fixedSize == 0) {
            // Each row holds n / 2 bytes: with no margins given, 8 bytes in a 100 x 100 box get
            // size 20 in one row but 33, made even as 32, in two.
            int s2 = marginX != 0 ? 4 * (width - 2 * hm) / n : 2 * width / (n / 2 + 2);
            int rowLimit = marginY != 0 ? (height - 2 * marginY) / 2 : height / 3;
            s2 = std::min(s2, rowLimit);
            if (marginX == 0) hm = s2 / 2;
            if (s2 >= size) {
                size = Even(s2);
                style.size = style.fullAdvance = size;
                const int g = 2 * counts.twoByte - 4;
                offset.left = std::max(hm, (width - size * n / 4) / (g / 2 + 2));
                offset.top = std::max(marginY, (height - 2 * size) / 3);
                // g counts the gap units of both rows, so g / 2 belongs to one. With a single
                // character per row it is 0 and must not be divided by.
                spacing = n <= 4 ? 0 : ((width - 2 * offset.left) - size * n / 4) / (g / 2);
                style.charSpacing = spacing;
                style.lineSpacing = height - 2 * offset.top - 2 * size;
                offset.left = ((width - spacing * g / 2) - size * n / 4) / 2;
                style.leftMargin = offset.left;
            }
        }

        // Four bytes or fewer are accepted at any size. A box 15 high without margins caps the
        // size at 10, under the minimum of 12, so a longer caption is shortened until that limit
        // stops it.
        if (size >= minimum || n <= 4 || fixedSize != 0) return offset;
        ShortenCaption(caption);
        shortened = true;
    }
}
