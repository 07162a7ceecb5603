// Numbered files: the bytes written, the items read back, the end test and the errors of the file calls.
#include "machine/files/file_items.hpp"
#include "machine/files/files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scores/failing_file_system.hpp"
#include "machine/files/open_file.hpp"
#include "support/headless_machine.hpp"
#include "support/scratch_directory.hpp"

namespace leaper::files {
namespace {

using testing::FailingFileSystem;
using testing::fileBytes;
using testing::putFileBytes;
using testing::scoreFixture;

constexpr const char* kName = "leaper.SCO";

// The tests share file number 1 of one machine. The member m refers into hm, so hm must stay
// declared before it.
class Files : public testing::ScratchDirectory {
 protected:
  testing::HeadlessMachine hm;
  machine::Machine& m = hm.machine;

  ErrorCode errorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const RunError& error) {
      return error.code();
    }
    // An action that raises nothing fails the test here. The code returned after that just
    // completes the function; no case in these tests expects it.
    ADD_FAILURE() << "no run error";
    return ErrorCode::IllegalFunctionCall;
  }

  // The bytes go to disk without the write calls, so a test can read endings and stray bytes that
  // the writer would not produce. Number 1 stays open afterwards: a loop must close it before its
  // next case, or the next open raises FileAlreadyOpen.
  void openInputWith(std::string_view bytes) {
    putFileBytes(kName, bytes);
    openFile(m, 1, kName, FileMode::Input);
  }
};

// The number line is a space, 0, a space, CR and LF, 5 bytes; the empty text adds its CR and LF.
// That makes 7, so the end byte lands at index 7 and the rest of the 128-byte block is fill.
TEST_F(Files, ZeroAndEmptyTextFillOneBlockWithTheEndByteAtSeven) {
  openFile(m, 1, kName, FileMode::Output);
  writeNumberLine(m, 1, 0);
  writeTextLine(m, 1, "");
  closeAllFiles(m);
  const std::string bytes = fileBytes(kName);
  ASSERT_EQ(bytes.size(), 128U);
  EXPECT_EQ(bytes[7], '\x1a');
  EXPECT_EQ(bytes, scoreFixture("zero_and_empty.SCO"));

  openFile(m, 1, kName, FileMode::Input);
  EXPECT_EQ(readNumberItem(m, 1), 0.0);
  EXPECT_EQ(readLineItem(m, 1), "");
  EXPECT_TRUE(endOfFile(m, 1));
}

TEST_F(Files, DataFillingItsLastBlockExactlyPutsTheEndByteInANewBlock) {
  openFile(m, 1, kName, FileMode::Output);
  writeNumberLine(m, 1, 250);
  // The line for 250 takes 7 bytes and this one 119 + 2 = 121, together exactly 128. The end byte
  // is still written, which costs a second block.
  writeTextLine(m, 1, std::string(119, 'W'));
  closeAllFiles(m);
  const std::string bytes = fileBytes(kName);
  ASSERT_EQ(bytes.size(), 256U);
  EXPECT_EQ(bytes[128], '\x1a');
  EXPECT_EQ(bytes, scoreFixture("full_block.SCO"));
}

TEST_F(Files, NumberItemsReadOneFieldAndItsEnding) {
  struct Case {
    std::string bytes;
    double number;
    std::string nextLine;
  };
  // Each row reads a number and then a line, so the line shows where the number item stopped. Text
  // that is no number counts as 0, and the rest of its field is still used up: 3x4 gives 3 and the
  // next line is X. A space closes the field too, and then a comma or line end after the spaces
  // goes with it. In the row with zero bytes, the zero between CR and LF does not split the pair.
  // That row gives its length of 11 because the text would otherwise stop at its first zero.
  const Case cases[] = {
      {"abc\r\nNEXT\r\n", 0, "NEXT"},
      {" -12.5  \r\nNEXT\r\n", -12.5, "NEXT"},
      {" 250 \r\nANN\r\n", 250, "ANN"},
      {"\r\nNEXT\r\n", 0, "NEXT"},  // an empty score line
      {"12,NEXT\r\n", 12, "NEXT"},
      {"12  ,NEXT\r\n", 12, "NEXT"},
      {"7 REST\r\n", 7, "REST"},  // after the spaces, anything but a comma or CR stays
      {"1.5E3\r\nX\r\n", 1500, "X"},
      {"2D2\r\nX\r\n", 200, "X"},
      {"+.5e\r\nX\r\n", 0.5, "X"},
      {"3x4\r\nX\r\n", 3, "X"},
      {std::string(" 7\0\0 \r\0\nX\r\n", 11), 7, "X"},  // zero bytes are passed over
      {"9\r\r\nX\r\n", 9, ""},  // only the one CR goes with the field: the next line is empty
      {"12\nNEXT\n", 12, "NEXT"},  // a lone LF ends the field
      {"12 \nNEXT\n", 12, "NEXT"},
      {"12\n\nNEXT\n", 12, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    openInputWith(c.bytes);
    EXPECT_EQ(readNumberItem(m, 1), c.number);
    EXPECT_EQ(readLineItem(m, 1), c.nextLine);
    closeAllFiles(m);
  }
}

TEST_F(Files, LineItemsKeepEverythingUpToTheLineEnd) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // Commas, quotes and leading spaces stay in the line, unlike in a number item. A line holds at
  // most 255 characters, and the rest comes with the next read: 300 give 255 and then 45. A last
  // line without an ending, such as C, is still returned.
  const Case cases[] = {
      {"  ANN\r\n", {"  ANN"}},
      {"SMITH, \"J\"\r\nX\r\n", {"SMITH, \"J\"", "X"}},
      {"A\nB\r\nC", {"A", "B", "C"}},  // a lone LF ends a line too
      {"A\rB\n\nC", {"A", "B", "", "C"}},
      {std::string("A\0B\r\n", 5), {"AB"}},
      {"AB\x1aIGNORED\r\n", {"AB"}},
      {std::string(300, 'L') + "\r\n", {std::string(255, 'L'), std::string(45, 'L')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    openInputWith(c.bytes);
    for (const auto& line : c.lines) EXPECT_EQ(readLineItem(m, 1), line);
    // Past the last line a read must raise an error and not return an empty text, which would look
    // like a real empty line.
    EXPECT_EQ(errorOf([&] { readLineItem(m, 1); }), ErrorCode::InputPastEnd);
    closeAllFiles(m);
  }
}

TEST_F(Files, EndOfFileCountsTheZeroFillOfAShortLastBlockAsData) {
  openInputWith(" 250 \r\nANN\r\n");
  readNumberItem(m, 1);
  readLineItem(m, 1);
  // The items take 7 + 5 = 12 bytes, so 116 zeros of the 128-byte block remain and the end test is
  // still false. A false answer therefore does not promise another item.
  EXPECT_FALSE(endOfFile(m, 1));
  // The read passes over the remaining zeros, finds no field and fails. It has used them up by
  // then, so the end test turns true afterwards.
  EXPECT_EQ(errorOf([&] { readNumberItem(m, 1); }), ErrorCode::InputPastEnd);
  EXPECT_TRUE(endOfFile(m, 1));
  EXPECT_EQ(errorOf([&] { readLineItem(m, 1); }), ErrorCode::InputPastEnd);
}

TEST_F(Files, AFileOfWholeBlocksWithoutTheEndByteEndsAtItsLastBlock) {
  // 5 bytes for the number line, 121 letters and 2 for the ending make 128. With no short block
  // there is no zero fill, so the end test is true right after the last item.
  std::string bytes = " 1 \r\n" + std::string(121, 'N') + "\r\n";
  ASSERT_EQ(bytes.size(), 128U);
  openInputWith(bytes);
  EXPECT_EQ(readNumberItem(m, 1), 1.0);
  EXPECT_EQ(readLineItem(m, 1), std::string(121, 'N'));
  EXPECT_TRUE(endOfFile(m, 1));
}

TEST_F(Files, RandomOpenCreatesAMissingFileEmptyAndLeavesAnExistingOneAlone) {
  openFile(m, 1, kName, FileMode::Random);
  closeAllFiles(m);
  ASSERT_TRUE(std::filesystem::exists(kName));
  // Closing a random file writes no end byte and no fill, so the new file stays at 0 bytes. Opened
  // for input it is at its end at once, since there is no block to fill up.
  EXPECT_EQ(std::filesystem::file_size(kName), 0U);
  openFile(m, 1, kName, FileMode::Input);
  EXPECT_TRUE(endOfFile(m, 1));
  closeAllFiles(m);

  putFileBytes(kName, "KEEP");
  openFile(m, 1, kName, FileMode::Random);
  closeAllFiles(m);
  EXPECT_EQ(fileBytes(kName), "KEEP");
}

TEST_F(Files, OutputReplacesTheOldFileOnlyWhenClosed) {
  putFileBytes(kName, "OLD");
  openFile(m, 1, kName, FileMode::Output);
  writeTextLine(m, 1, "NEW");
  // Until the close, the new text is kept apart from the old file, so a run that breaks off while
  // writing still has the old table.
  EXPECT_EQ(fileBytes(kName), "OLD");
  closeAllFiles(m);
  EXPECT_EQ(fileBytes(kName).substr(0, 6), "NEW\r\n\x1a");
  // No temporary file may be left beside the table after the replacement.
  EXPECT_EQ(testing::directoryNames(), std::vector<std::string>{kName});
}

TEST_F(Files, MisuseRaisesItsError) {
  struct Case {
    const char* what;
    std::function<void()> action;
    ErrorCode code;
  };
  putFileBytes("present", " 1 \r\n");
  // In the rows with two calls the first has to succeed and the second to fail. A failing open
  // would raise another code than the one expected, so such a row cannot pass by accident.
  const Case cases[] = {
      {"number opened twice",
       [&] {
         openFile(m, 1, "present", FileMode::Input);
         openFile(m, 1, "present", FileMode::Input);
       },
       ErrorCode::FileAlreadyOpen},
      {"missing input file", [&] { openFile(m, 1, "absent", FileMode::Input); }, ErrorCode::FileNotFound},
      {"empty name", [&] { openFile(m, 1, "", FileMode::Random); }, ErrorCode::BadFileName},
      {"name with a directory", [&] { openFile(m, 1, "../x", FileMode::Output); }, ErrorCode::BadFileName},
      {"the directory itself", [&] { openFile(m, 1, ".", FileMode::Input); }, ErrorCode::BadFileName},
      {"name too long", [&] { openFile(m, 1, std::string(300, 'n'), FileMode::Random); }, ErrorCode::BadFileName},
      {"number 0", [&] { openFile(m, 0, "present", FileMode::Input); }, ErrorCode::BadFileNumber},
      {"number past the table", [&] { openFile(m, FileTable::kMaxFiles + 1, "present", FileMode::Input); },
       ErrorCode::BadFileNumber},
      {"number not open", [&] { readLineItem(m, 2); }, ErrorCode::BadFileNumber},
      {"reading output",
       [&] {
         openFile(m, 1, "out", FileMode::Output);
         readNumberItem(m, 1);
       },
       ErrorCode::BadFileMode},
      {"end test on output",
       [&] {
         openFile(m, 1, "out", FileMode::Output);
         endOfFile(m, 1);
       },
       ErrorCode::BadFileMode},
      {"writing input",
       [&] {
         openFile(m, 1, "present", FileMode::Input);
         writeTextLine(m, 1, "x");
       },
       ErrorCode::BadFileMode},
      {"writing random",
       [&] {
         openFile(m, 1, "present", FileMode::Random);
         writeNumberLine(m, 1, 1);
       },
       ErrorCode::BadFileMode},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(errorOf(c.action), c.code);
    // This frees number 1 for the next row, whatever the action left open.
    closeAllFiles(m);
  }
  // Neither the refused writes nor the random open may have changed the file.
  EXPECT_EQ(fileBytes("present"), " 1 \r\n");
}

TEST_F(Files, ClosingWithNothingOpenDoesNothing) {
  closeAllFiles(m);
  EXPECT_TRUE(testing::directoryNames().empty());
}

TEST_F(Files, FailedCallsMapOntoTheDiskErrors) {
  struct Case {
    FileFailure failure;
    FileCall call;
    ErrorCode code;
  };
  // The same failure maps to different errors depending on the call: NotFound is FileNotFound when
  // opening for input, DiskFull when creating and DeviceIoError when reading.
  const Case cases[] = {
      {FileFailure::NotFound, FileCall::OpenInput, ErrorCode::FileNotFound},
      {FileFailure::NotFound, FileCall::Create, ErrorCode::DiskFull},  // any file that cannot be created
      {FileFailure::NotFound, FileCall::Read, ErrorCode::DeviceIoError},
      {FileFailure::NoSpace, FileCall::Write, ErrorCode::DiskFull},
      {FileFailure::NoSpace, FileCall::Finish, ErrorCode::DiskFull},
      {FileFailure::DeviceError, FileCall::Read, ErrorCode::DeviceIoError},
      {FileFailure::ReadOnly, FileCall::Create, ErrorCode::DiskWriteProtect},
      {FileFailure::ReadOnly, FileCall::Read, ErrorCode::DeviceIoError},  // not a write at all
      {FileFailure::PermissionDenied, FileCall::Create, ErrorCode::DiskWriteProtect},
      {FileFailure::PermissionDenied, FileCall::OpenInput, ErrorCode::DeviceIoError},
      {FileFailure::NotReady, FileCall::OpenInput, ErrorCode::DiskNotReady},
      {FileFailure::NotReady, FileCall::Write, ErrorCode::DiskNotReady},
      {FileFailure::MediaError, FileCall::Read, ErrorCode::DiskMediaError},
      {FileFailure::BadName, FileCall::Create, ErrorCode::BadFileName},
      {FileFailure::NotARegularFile, FileCall::OpenInput, ErrorCode::BadFileName},
      {FileFailure::TooManyOpen, FileCall::OpenInput, ErrorCode::TooManyFiles},
      {FileFailure::Other, FileCall::Read, ErrorCode::DeviceIoError},
      {FileFailure::Other, FileCall::Create, ErrorCode::DiskFull},
  };
  for (const auto& c : cases) {
    // The two traces together identify the row, as the failure and the call are each printed as a
    // bare number.
    SCOPED_TRACE(static_cast<int>(c.failure));
    SCOPED_TRACE(static_cast<int>(c.call));
    EXPECT_EQ(errorForFailure(c.failure, c.call), c.code);
  }
}

TEST_F(Files, AFailingSystemCallRaisesItsErrorNamingTheFileAndLeavesTheOldFile) {
  struct Case {
    FailingFileSystem::Call call;
    FileFailure failure;
    FileMode mode;
    ErrorCode code;
  };
  using Call = FailingFileSystem::Call;
  // The calls that write, sync and rename are paired with Output, the mode that replaces a file
  // when it is closed.
  const Case cases[] = {
      {Call::Open, FileFailure::TooManyOpen, FileMode::Input, ErrorCode::TooManyFiles},
      {Call::Open, FileFailure::NoSpace, FileMode::Output, ErrorCode::DiskFull},
      {Call::Open, FileFailure::NoSpace, FileMode::Random, ErrorCode::DiskFull},
      {Call::Write, FileFailure::NoSpace, FileMode::Output, ErrorCode::DiskFull},
      {Call::Sync, FileFailure::DeviceError, FileMode::Output, ErrorCode::DeviceIoError},
      {Call::Close, FileFailure::DeviceError, FileMode::Output, ErrorCode::DeviceIoError},
      {Call::Rename, FileFailure::ReadOnly, FileMode::Output, ErrorCode::DiskWriteProtect},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.call));
    putFileBytes(kName, "OLD");
    // Declared outside the inner block, so that it outlives the machine that works with it.
    FailingFileSystem fs(c.call, c.failure);
    {
      testing::HeadlessMachine failing(fs);
      machine::Machine& fm = failing.machine;
      std::optional<RunError> failure;
      // The failure may come from the open, the write or the close, depending on the row, so all
      // three stand in one try.
      try {
        openFile(fm, 1, kName, c.mode);
        if (c.mode == FileMode::Output) writeTextLine(fm, 1, "NEW");
        closeAllFiles(fm);
      } catch (const RunError& e) {
        failure = e;
      }
      ASSERT_TRUE(failure.has_value());
      EXPECT_EQ(failure->code(), c.code);
      EXPECT_EQ(failure->file(), kName);  // the terminal's report names it
      closeAllFiles(fm);  // as the end of the run does: nothing is left to finish
    }
    // Checked after the machine is gone, so its destruction may not finish the replacement either.
    // Old bytes and a single name mean that the half-made file was dropped.
    EXPECT_EQ(fileBytes(kName), "OLD");
    EXPECT_EQ(testing::directoryNames(), std::vector<std::string>{kName});
  }
}

TEST_F(Files, AWriteFailingInTheMiddleDropsTheFileAtOnce) {
  putFileBytes(kName, "OLD");
  FailingFileSystem fs(FailingFileSystem::Call::Write, FileFailure::NoSpace);
  {
    testing::HeadlessMachine failing(fs);
    machine::Machine& fm = failing.machine;
    openFile(fm, 1, kName, FileMode::Output);
    // 200 characters and their ending are more than one 128-byte block, so the disk is written
    // during this call and the error comes now, not at the close.
    EXPECT_EQ(errorOf([&] { writeTextLine(fm, 1, std::string(200, 'x')); }), ErrorCode::DiskFull);
    // The failed write has already given up number 1, hence BadFileNumber and not a second
    // DiskFull. The close that follows has nothing to finish and must not put a partial table in
    // place of the old one.
    EXPECT_EQ(errorOf([&] { writeTextLine(fm, 1, "more"); }), ErrorCode::BadFileNumber);
    closeAllFiles(fm);
  }
  EXPECT_EQ(fileBytes(kName), "OLD");
  EXPECT_EQ(testing::directoryNames(), std::vector<std::string>{kName});
}

}  // namespace
}  // namespace leaper::files
