// The files a command line names, checked before a run starts: no output may be the same file as an input, the
// score file or another output, and every output must be a regular file, or one that can be created; and the one
// way every output is opened, which never waits.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace leaper::platform::run {

// A file the run reads or writes, with what names it in messages ("--wav", "the score file", "a dump of line 4").
struct NamedFile {
  std::string role;
  std::string path;
  bool output = false;
  // Outputs of one group may share a file (a script's dumps may be written over each other); empty: the role.
  std::string group{};
};

// The same file whatever the spelling: a file that exists is known by its device and inode (so a link or a hard
// link to it is the same file), one that does not by its path with every link and "." or ".." resolved.
bool sameFile(const std::string& a, const std::string& b);

// The first output that is the same file as an earlier file of another group, or an input that is the same file
// as an earlier output, as a message naming both; nullopt when there is none.
std::optional<std::string> clashAmong(const std::vector<NamedFile>& files);

// Why the output cannot be created or written, or nullopt when it can: its folder must exist and take new files,
// and an existing file must be a writable regular file. Nothing is created.
std::optional<std::string> cannotWrite(const std::string& path);
// What an existing file that is no regular one is (a folder, a FIFO, a device, a socket), as the reason it cannot
// be an output; nullopt for a regular file or one that does not exist. Writing into a FIFO would wait for a reader,
// and a device or a socket is no file a run leaves behind.
std::optional<std::string> notAnOutput(const std::string& path);

// Opens an output for writing from its start (made when missing, emptied when there), never waiting: a FIFO
// without a reader is refused at once, and a file that turns out to be no regular one stays non-blocking, so that
// no write waits either. nullptr, with errno set, when it cannot be opened.
std::FILE* openOutputFile(const std::string& path);

}  // namespace leaper::platform::run
