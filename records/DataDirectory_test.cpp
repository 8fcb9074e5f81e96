// SPDX-License-Identifier: MIT
// The argument text and the prefixes cut from it; the data files that
// set-up refuses to work on.
#include "records/DataDirectory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/Files.h"
#include "tests/support/TempDir.h"

namespace records {
namespace {

TEST(CommandText, ArgumentsJoinedBySingleBlanksWithoutLeadingBlanks) {
  EXPECT_EQ(CommandTextOf({}), "");
  EXPECT_EQ(CommandTextOf({"/opt/bin/ferlint", "/data/"}), "/opt/bin/ferlint /data/");
  EXPECT_EQ(CommandTextOf({"", " x"}), "x");
}

TEST(Prefixes, CutFromTheArgumentTextKeepingItsLetterCase) {
  struct Case {
    const char* text;
    const char* loader;
    const char* data;
  } cases[] = {
      {"C:\\PROG\\FERLINT C:\\DATA\\", "C:\\PROG\\", "C:\\DATA\\"},
      {"FERLINT D:\\JOBS\\", "", "D:\\JOBS\\"},
      {"C:\\DATA\\", "", ""},
      {"", "", ""},
      {"/home/ann/bin/FerLint /home/ann/jobs/", "/home/ann/bin/", "/home/ann/jobs/"},
      {"/usr/bin/ferlint ", "/usr/bin/", ""},
      {"ferlint", "", ""},
      // A directory named after the program earlier in the program's path.
      {"/src/ferlint/build/ferlint /d/", "/src/ferlint/build/", "/d/"},
      // The name only in the data directory: its first place counts.
      {"x /data/ferlint/", "x /data/", "/data/ferlint/"},
  };
  for (const Case& c : cases) {
    Prefixes p = CutPrefixes(c.text);
    EXPECT_EQ(p.loaderPrefix, c.loader) << c.text;
    EXPECT_EQ(p.dataPrefix, c.data) << c.text;
    EXPECT_NE(p.loaderPrefix.substr(0, 1), " ");
    EXPECT_NE(p.dataPrefix.substr(0, 1), " ");
  }
}

namespace fs = std::filesystem;

// Every data file in turn made each kind of thing that is not a regular
// file: set-up names the file and what it is, and opens and writes nothing.
TEST(DataFileKinds, EveryDataFileMustBeARegularFileOfItsOwn) {
  testing_support::TempDir dir;
  testing_support::WriteText(dir.path() / "elsewhere", "kept");
  struct Kind {
    const char* said;
    std::function<bool(const std::string&)> make;
  } kinds[] = {
      {"is a symbolic link",
       [&](const std::string& name) {
         return ::symlink((dir.path() / "elsewhere").c_str(), name.c_str()) == 0;
       }},
      {"is a directory", [](const std::string& name) { return ::mkdir(name.c_str(), 0755) == 0; }},
      {"is a named pipe (FIFO)",
       [](const std::string& name) { return ::mkfifo(name.c_str(), 0644) == 0; }},
      {"is a character device",
       [](const std::string& name) {
         return ::mknod(name.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
       }},
  };
  for (const std::string& name : DataFileNames(dir.Prefix())) {
    for (const Kind& kind : kinds) {
      if (!kind.make(name)) {
        ASSERT_EQ(std::string(kind.said), "is a character device") << "could not make " << name;
        continue;  // no device nodes here (not root)
      }
      const std::string refused = UnusableDataFile(dir.Prefix());
      if (refused.rfind(name + " " + kind.said + ", not a regular file:\n", 0) != 0) {
        ADD_FAILURE() << name << " " << kind.said << ": " << refused;
      }
      fs::remove(name);
    }
  }
  EXPECT_EQ(UnusableDataFile(dir.Prefix()), "");

  // SetUpDataFiles refuses before it opens or writes anything.
  testing_support::WriteText(dir.path() / "deleted.rec", " 0 \r\n");
  ASSERT_EQ(::mkfifo((dir.path() / "worklog.csv").c_str(), 0644), 0);
  std::vector<platform::ErrorCode> codes;
  platform::FileTable files([&codes](platform::ErrorCode code) {
    codes.push_back(code);
    return platform::ErrorAction::ContinueNext;
  });
  EmployerStore store(files, dir.Prefix());
  std::string refused;
  EXPECT_FALSE(SetUpDataFiles(store, &refused));
  EXPECT_EQ(refused,
            dir.Prefix() +
                "worklog.csv is a named pipe (FIFO), not a regular file:\n"
                "ferlint works only on regular files of its own. Move it away and start again.");
  EXPECT_EQ(files.OpenCount(), 0);
  EXPECT_FALSE(fs::exists(dir.path() / "employer.dat"));
  EXPECT_TRUE(codes.empty());
}

// The mail folders and their three folders are folders under their own
// names: a link (also to a folder), a file or a pipe in the place of any of
// them is refused at set-up, naming it; folders that are there, or not
// there yet, are not.
TEST(DataFileKinds, AMailFolderThatIsNoFolderIsRefused) {
  testing_support::TempDir dir;
  fs::create_directory(dir.path() / "elsewhere");
  const struct {
    const char* said;
    std::function<void(const fs::path&)> make;
  } kinds[] = {
      {"a symbolic link",
       [&](const fs::path& name) { fs::create_directory_symlink(dir.path() / "elsewhere", name); }},
      {"a regular file", [](const fs::path& name) { testing_support::WriteText(name, "x"); }},
      {"a named pipe (FIFO)",
       [](const fs::path& name) { ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0); }},
  };
  for (const char* mail : {"outbox", "sent"}) {
    for (const char* part : {"", "/tmp", "/new", "/cur"}) {
      for (const auto& kind : kinds) {
        const fs::path name = dir.path() / (std::string(mail) + part);
        SCOPED_TRACE(name.string() + " " + kind.said);
        if (*part != '\0') fs::create_directory(dir.path() / mail);
        kind.make(name);
        EXPECT_EQ(UnusableDataFile(dir.Prefix()),
                  name.string() + " is " + kind.said +
                      ", not a folder:\nferlint keeps its mail only in folders of its own. Move it "
                      "away and start again.");
        fs::remove_all(dir.path() / mail);
      }
    }
  }
  for (const char* mail : {"outbox", "sent"}) {
    for (const char* part : {"/tmp", "/new", "/cur"})
      fs::create_directories(dir.path() / (std::string(mail) + part));
  }
  EXPECT_EQ(UnusableDataFile(dir.Prefix()), "");
}

// An index file beyond 64 MiB (made sparse) is refused at set-up, naming
// it; one of 64 MiB exactly, and a large "employer.dat", work-search log or
// settings file, are not.
TEST(DataFileKinds, AnIndexFileBeyondSixtyFourMebibytesIsRefused) {
  testing_support::TempDir dir;
  const std::vector<std::string> names = DataFileNames(dir.Prefix());
  const std::string index = names[2];
  ASSERT_EQ(::truncate(names[0].c_str(), 0), -1);  // absent so far
  testing_support::WriteText(names[0], "");
  ASSERT_EQ(::truncate(names[0].c_str(), 2 * LargestIndexFile), 0);
  testing_support::WriteText(index, "");
  ASSERT_EQ(::truncate(index.c_str(), LargestIndexFile), 0);
  EXPECT_EQ(UnusableDataFile(dir.Prefix()), "");
  // Nor are the other data files after the index files.
  for (std::size_t k = names.size() - 2; k < names.size(); ++k) {
    testing_support::WriteText(names[k], "");
    ASSERT_EQ(::truncate(names[k].c_str(), LargestIndexFile + 1), 0);
  }
  EXPECT_EQ(UnusableDataFile(dir.Prefix()), "");
  ASSERT_EQ(::truncate(index.c_str(), LargestIndexFile + 1), 0);
  EXPECT_EQ(UnusableDataFile(dir.Prefix()),
            index +
                " is larger than 64 MiB, far more than an index file holds:\n"
                "it is not one of ferlint's. Move it away and start again.");
}

}  // namespace
}  // namespace records
