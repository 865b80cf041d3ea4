/*
 * Pins down what ParseSkinDescription accepts and how it words a refusal. One parameterised test
 * feeds it a single faulty text per case and compares the whole message; two plain tests parse
 * good texts and read back the files, entries and values they produce. Every text goes through the
 * same call, which fills a fresh SkinDescription on success and the error string on failure.
 */
#include "tools/skingen/SkinDescription.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct BadCase {
  // Both fields point at string literals, so a case can be copied freely into the parameter list.
  const char* text;
  const char* error;
};

class SkinDescriptionFaults : public ::testing::TestWithParam<BadCase> {};

TEST_P(SkinDescriptionFaults, NameTheLineAndTheFault) {
  SkinDescription description;
  std::string error;
  EXPECT_FALSE(ParseSkinDescription(GetParam().text, &description, &error));
  // Equality rather than a substring match: rewording a message or shifting its line number breaks
  // the case.
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SkinDescriptionFaults,
    ::testing::Values(
        BadCase{"A wood 4x4\n", "line 1: an entry before the first [file]"},
        BadCase{"[skins/a.txt]\n", "line 1: a [file] is a .jqr package, an .ini text or a folder ending in /"},
        BadCase{"[../a.jqr]\n", "line 1: path outside the program folder"},
        BadCase{"[skins/a.jqr]\n[skins/a.jqr]\n", "line 2: [skins/a.jqr] twice"},
        BadCase{"[skins/a.jqr]\nA wood 4x\n", "line 2: malformed size 4x"},
        BadCase{"[skins/a.jqr]\nA wood 0x4\n", "line 2: malformed size 0x4"},
        BadCase{"[skins/a.jqr]\nA wood 4x4x0\n", "line 2: malformed size 4x4x0"},
        BadCase{"[skins/a.jqr]\nA wood 5000x4\n", "line 2: malformed size 5000x4"},
        BadCase{"[skins/a.jqr]\nA wood 4096x4096x2\n", "line 2: malformed size 4096x4096x2"},
        BadCase{"[skins/a.jqr]\nA wood\n", "line 2: a picture needs its size WxH[xFrames]"},
        BadCase{"[skins/a.jqr]\nA wood tone=light\n", "line 2: a picture needs its size WxH[xFrames]"},
        BadCase{"[skins/a.jqr]\nA button 4x4x4 label=\"open\n", "line 2: open quote"},
        BadCase{"[skins/a.jqr]\nA wood 4x4 light\n", "line 2: an option is key=value: light"},
        BadCase{"[skins/a.jqr]\nA wood 4x4\n# again\nA felt 8x8\n", "line 4: A twice in one file"},
        BadCase{"[skins/a.jqr]\n\xF0\x9F\x80\x84 wood 4x4\n", "line 2: text outside GBK"},
        BadCase{"[skins/skin.ini]\nTitleText = 1 2 3\n", "line 2: an ini line is Section.Key = value"}));

TEST(SkinDescription, ReadsPackagesIniTextsAndFoldersInGbk) {
  // The description is UTF-8 (the label is "设 置" written as its UTF-8
  // bytes: literals here are compiled to GBK).
  const char* text =
      "# a comment\n"
      "[skins/frame.jqr]\r\n"
      "  btnSet2   button  46x20x4  style=dark label=\"\xE8\xAE\xBE \xE7\xBD\xAE\"\n"
      "SndHi tone notes=659:120,988:240\n"
      "\n"
      "[skins/skin.ini]\n"
      "CommColors.TitleText = 255 240 200\n"
      "[skins/]\n"
      "commdlg.bmp board 311x74\n";
  SkinDescription description;
  std::string error;
  ASSERT_TRUE(ParseSkinDescription(text, &description, &error)) << error;
  // An assertion that stops the test, because files[0] to files[2] are indexed below.
  ASSERT_EQ(description.files.size(), 3u);

  const SkinFile& package = description.files[0];
  EXPECT_EQ(package.type, SkinFileType::Package);
  ASSERT_EQ(package.entries.size(), 2u);
  const SkinEntry& button = package.entries[0];
  EXPECT_EQ(button.name, "btnSet2");
  EXPECT_EQ(button.kind, "button");
  EXPECT_EQ(button.width, 46);
  EXPECT_EQ(button.height, 20);
  EXPECT_EQ(button.frames, 4);
  EXPECT_EQ(button.line, 3);
  // The quotes are dropped, and the blank between them does not end the option.
  EXPECT_EQ(button.Option("label"), "\xC9\xE8 \xD6\xC3");  // GBK, the blank kept
  EXPECT_EQ(button.Option("missing", "x"), "x");
  // In a package the entry's kind picks the extension: the button becomes .pps, the tone .wav.
  EXPECT_EQ(EntryFileName(package, button), "btnSet2.pps");
  EXPECT_EQ(EntryFileName(package, package.entries[1]), "SndHi.wav");
  // A tone is given without a size, and its width stays 0.
  EXPECT_EQ(package.entries[1].width, 0);

  const SkinFile& ini = description.files[1];
  EXPECT_EQ(ini.type, SkinFileType::Ini);
  ASSERT_EQ(ini.values.size(), 1u);
  EXPECT_EQ(ini.values[0].section, "CommColors");
  EXPECT_EQ(ini.values[0].key, "TitleText");
  EXPECT_EQ(ini.values[0].value, "255 240 200");

  const SkinFile& folder = description.files[2];
  EXPECT_EQ(folder.type, SkinFileType::Folder);
  // A folder entry already carries its extension, so the name comes back unchanged.
  EXPECT_EQ(EntryFileName(folder, folder.entries[0]), "commdlg.bmp");
}

TEST(SkinDescription, AnEmptyPackageIsAllowed) {
  SkinDescription description;
  std::string error;
  ASSERT_TRUE(ParseSkinDescription("[skins/TickAct.jqr]\n[skins/b.jqr]\n", &description, &error)) << error;
  EXPECT_EQ(description.files.size(), 2u);
  EXPECT_TRUE(description.files[0].entries.empty());
}

}  // namespace
