/*
 * Runs the file helpers in a scratch folder that stands as the program folder: path building,
 * whole and bounded reads, writes, existence checks, folder chains and the splitting of file
 * names. Many cases write with WriteWholeFile and then read back, so a broken write shows up in
 * the reading cases too. Two cases look at what a failure leaves behind instead: a line in the
 * daily log after a failed read, and a recorded message box after a failed folder creation.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/EngineFiles.h"
#include "platform/MessageBox.h"
#include "tests/engine_core/ScratchProgramFolder.h"
#include "tests/platform/MessageBoxRecorder.h"

namespace {

class EngineFilesTest : public ScratchProgramFolder {
 protected:
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
};

TEST_F(EngineFilesTest, ProgramPaths) {
  EXPECT_EQ(GetProgramDir(), folder_ + "/");
  // The name is joined as given, backslash and all; separators are turned only when a path is used
  // on the disk.
  EXPECT_EQ(MakeProgramPath("skins\\skin.ini"), folder_ + "/skins\\skin.ini");
  EXPECT_FALSE(ProgramFileExists("qomi.ini"));
  ASSERT_TRUE(WriteWholeFile(MakeProgramPath("qomi.ini"), "x", 1));
  EXPECT_TRUE(ProgramFileExists("qomi.ini"));
}

TEST_F(EngineFilesTest, WriteThenReadWholeFile) {
  // The length is given because the zero byte would end a plain C string after "a"; the CR LF pair
  // would show any text-mode translation.
  const std::string data("a\0b\r\nc", 6);
  ASSERT_TRUE(WriteWholeFile(Path("data.bin"), data.data(), data.size()));
  std::optional<std::string> read = ReadWholeFile(Path("data.bin"));
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, data);
  EXPECT_EQ(read->c_str()[6], '\0');  // terminated for text parsers

  ASSERT_TRUE(WriteWholeFile(Path("data.bin"), "zz", 2));  // truncates
  EXPECT_EQ(ReadWholeFile(Path("data.bin")), "zz");
}

// Files from outside may be anything: only a regular file within the bound
// is read, and nothing waits for a writer or reads without end.
TEST_F(EngineFilesTest, OnlyARegularFileWithinItsBoundIsRead) {
  ASSERT_TRUE(WriteWholeFile(Path("ten"), "0123456789", 10));
  EXPECT_EQ(ReadRegularFile(Path("ten"), 10), "0123456789");
  // The bound is inclusive, and a file one byte over it gives nothing at all, not its first 9
  // bytes.
  EXPECT_EQ(ReadRegularFile(Path("ten"), 9), std::nullopt);
  ASSERT_TRUE(WriteWholeFile(Path("empty"), nullptr, 0));
  EXPECT_EQ(ReadRegularFile(Path("empty"), 0), "");
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  EXPECT_EQ(ReadRegularFile(Path("fifo"), 100), std::nullopt);
  // A device reports size 0, so a check of the size alone would let this one through and the read
  // would never end.
  ASSERT_EQ(symlink("/dev/zero", Path("zero").c_str()), 0);
  EXPECT_EQ(ReadRegularFile(Path("zero"), 100), std::nullopt);
  EXPECT_EQ(ReadRegularFile(folder_, 100), std::nullopt);
  EXPECT_EQ(ReadRegularFile(Path("missing"), 100), std::nullopt);
}

TEST_F(EngineFilesTest, EmptyFileReadsAsEmptyTerminatedText) {
  ASSERT_TRUE(WriteWholeFile(Path("empty"), nullptr, 0));
  std::optional<std::string> read = ReadWholeFile(Path("empty"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), 0u);
  EXPECT_EQ(read->c_str()[0], '\0');
}

TEST_F(EngineFilesTest, BackslashesAndGbkNamesReachTheDisk) {
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
  // Written with backslashes and read back below with slashes: both spellings must reach the same
  // file.
  ASSERT_TRUE(WriteWholeFile(folder_ + "\\sub\\中文.txt", "hi", 2));
  EXPECT_TRUE(std::filesystem::exists(Path("sub/\xE4\xB8\xAD\xE6\x96\x87.txt")));  // UTF-8 on disk
  EXPECT_EQ(ReadWholeFile(folder_ + "/sub/中文.txt"), "hi");
}

TEST_F(EngineFilesTest, ReadFailuresAreLogged) {
  EXPECT_FALSE(ReadWholeFile(""));
  // The empty path fails without a log line, so the log compared below holds just the line for
  // nothing.dat.
  EXPECT_FALSE(Exists("Game20141223.log"));
  EXPECT_FALSE(ReadWholeFile(Path("nothing.dat")));
  EXPECT_EQ(ReadFile("Game20141223.log"), "2014/12/23     17:26:25      文件" + Path("nothing.dat") + " 打开失败!\r\n");
  EXPECT_FALSE(WriteWholeFile(Path("no/such/folder.dat"), "x", 1));
}

TEST_F(EngineFilesTest, FileExistsForFilesAndFolders) {
  EXPECT_TRUE(FileExists(folder_));
  EXPECT_TRUE(FileExists(folder_ + "/"));
  EXPECT_FALSE(FileExists(Path("x")));
  EXPECT_FALSE(FileExists(""));
}

TEST_F(EngineFilesTest, MakeDirectoryChainCreatesEachMissingFolder) {
  // The doubled separator before "7" counts as one and makes no folder with an empty name.
  EXPECT_EQ(MakeDirectoryChain(folder_ + "\\replays\\\\7\\a", true), 1);
  EXPECT_TRUE(std::filesystem::is_directory(Path("replays/7/a")));
  // With creation off, 1 means that the whole chain is already there.
  EXPECT_EQ(MakeDirectoryChain(folder_ + "/replays/7/a/", false), 1);
  EXPECT_EQ(MakeDirectoryChain(folder_ + "/b/c/", true), 1);  // trailing separator: no extra step
  EXPECT_TRUE(std::filesystem::is_directory(Path("b/c")));
}

TEST_F(EngineFilesTest, MakeDirectoryChainWithoutCreateChangesNothing) {
  EXPECT_EQ(MakeDirectoryChain(folder_ + "/x/y", false), 0);
  EXPECT_FALSE(Exists("x"));
}

TEST_F(EngineFilesTest, MakeDirectoryChainReportsAFolderItCannotCreate) {
  // A plain file in the middle of the chain makes creation fail whatever rights the test runs
  // with, which a read-only folder would not do for root.
  ASSERT_TRUE(WriteWholeFile(Path("file"), "x", 1));
  MessageBoxRecorder recorder;
  EXPECT_EQ(MakeDirectoryChain(folder_ + "/file/sub", true), 0);
  ASSERT_EQ(recorder.boxes.size(), 1u);
  EXPECT_EQ(recorder.boxes[0].text, "Build   Directory" + folder_ + "/file/sub   Fail!");
}

TEST(EngineFileNames, Parts) {
  struct Case {
    const char* path;
    const char* extension;
    const char* title;
    const char* lowerName;
  };
  // Only the extension is lowered, the title keeps its case: "Table.JQR" gives "Table" and
  // "Table.jqr". A dot in a folder's name, as in "dir.d/noext", starts no extension.
  const Case cases[] = {
      {"C:\\game\\skins\\Table.JQR", ".jqr", "Table", "Table.jqr"},
      {"skins/a.b/Name.Tar.GZ", ".gz", "Name.Tar", "Name.Tar.gz"},
      {"noext", "", "noext", "noext"},
      {"dir.d/noext", "", "noext", "noext"},
      {"图片\\背景.PNG", ".png", "背景", "背景.png"},
      {"\x81\x5C.TXT", ".txt", "\x81\x5C", "\x81\x5C.txt"},  // trail byte 0x5C is no separator
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetLowerExtension(c.path), c.extension) << c.path;
    EXPECT_EQ(GetFileTitle(c.path), c.title) << c.path;
    EXPECT_EQ(GetLowerFileName(c.path), c.lowerName) << c.path;
  }
}

}  // namespace
