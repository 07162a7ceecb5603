// The top-ten table read from "leaper.SCO" once at start-up and written back once at the end of a run.
#include "scores/high_score_file.hpp"
#include "scores/high_scores.hpp"

#include "machine/files/file_items.hpp"
#include "machine/machine.hpp"

namespace leaper::scores {

void loadHighScores(machine::Machine& m, HighScoreTable& table) {
  using files::FileMode;
  // The Random open creates a missing file and leaves an existing one as it is.
  files::openFile(m, 1, kHighScoreFileName, FileMode::Random);
  files::closeAllFiles(m);
  files::openFile(m, 1, kHighScoreFileName, FileMode::Input);
  // The table has room for ten: entries after the tenth (or the start of an eleventh that the zero fill of a
  // last short block would make) are not read. The end test comes only before a score line, so a score line
  // without its name line is an error.
  for (auto& entry : table) {
    if (files::endOfFile(m, 1)) break;
    entry.score = static_cast<float>(files::readNumberItem(m, 1));
    entry.name = files::readLineItem(m, 1);
  }
  files::closeAllFiles(m);
}

void writeHighScores(machine::Machine& m, const HighScoreTable& table) {
  // The Output file is written beside the old one and replaces it only when complete; a failed write raises
  // its error and leaves the old table in place.
  files::openFile(m, 1, kHighScoreFileName, files::FileMode::Output);
  for (const auto& entry : table) {
    files::writeNumberLine(m, 1, entry.score);
    files::writeTextLine(m, 1, entry.name);
  }
  files::closeAllFiles(m);
}

void saveHighScores(machine::Machine& m, const HighScoreTable& table, const HighScoreTable& loaded) {
  // Under the file's lock, so that another run saving at the same moment waits for this one and then sees its
  // table. The file is read again: another run may have saved into it since this one loaded it. A file that
  // cannot be read now raises its error before anything is written, so it stays as it is.
  const files::FileLock lock(m, kHighScoreFileName);
  HighScoreTable onDisk;
  loadHighScores(m, onDisk);
  writeHighScores(m, onDisk == loaded ? table : mergeHighScores(onDisk, loaded, table));
}

}  // namespace leaper::scores
