// The form list and the ID list: the readers, the splits, and the cursor menus over them with
// scripted keys, in the order a run meets them (form menu first, then the ID menu over the same
// table).
//
// Input: sections separated by 0x1F.
//   0  options: byte 0 bit 0 ZOENV is "side/", bit 1 the files are spelled in capitals,
//      bit 2 no form list, bit 3 no ID list; byte 1 the screen width (0 = not a terminal)
//   1  the form list "zorek.sct"
//   2  the ID list "zorek.id"
//   3  the keys typed
//
// Checked against an independent reading of the list files: the count, the raw rows, the
// format error beyond 11 lines, rows the reader does not reach left alone, the split of every
// line that has a ";", the row chosen within the menu, the cursor ending on the line below
// the list with the highlight on the chosen row, and a menu ended only by Ctrl-C or the end of
// the keys.

#include <string>

#include "base/run_end.h"
#include "console/console.h"
#include "harness/harness.h"
#include "run/run_state.h"
#include "sidefiles/select_lists.h"
#include "sidefiles/select_menus.h"
#include "sidefiles/select_table.h"

namespace {

constexpr char kSeparator = '\x1F';

struct ListReading {
  std::vector<std::string> lines;
  bool tooLong = false;
};

ListReading readReference(std::string_view bytes) {
  ListReading reading;
  fuzz::ReferenceText text(bytes);
  while (!text.atEnd()) {
    if (reading.lines.size() == kListRows) {
      reading.tooLong = true;
      break;
    }
    reading.lines.push_back(text.readLine(80));
  }
  return reading;
}

struct Snapshot {
  std::string value[kListRows + 1];
  std::string label[kListRows + 1];
};

Snapshot snapshot(const SelectTable& lists) {
  Snapshot shot;
  for (std::size_t i = 0; i <= kListRows; ++i) {
    shot.value[i] = std::string(lists.rows[i].value.view());
    shot.label[i] = std::string(lists.rows[i].label.view());
  }
  return shot;
}

bool hasControlBytes(std::string_view text) {
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return true;
  }
  return false;
}

// Follows the menu's output on an ANSI screen, by lines: where the cursor ends and on which
// line the last highlighted row was drawn. Line 0 is the title.
struct ScreenLines {
  int cursor = 0;
  int lastHighlight = -1;
  bool wentOff = false;
};

ScreenLines followLines(std::string_view output, int lowest) {
  ScreenLines screen;
  int saved = 0;
  for (std::size_t i = 0; i < output.size(); ++i) {
    std::string_view rest = output.substr(i);
    if (rest.substr(0, 3) == "\x1B[A") {
      --screen.cursor;
      i += 2;
    } else if (rest.substr(0, 3) == "\x1B[B") {
      ++screen.cursor;
      i += 2;
    } else if (rest.substr(0, 3) == "\x1B[s") {
      saved = screen.cursor;
      i += 2;
    } else if (rest.substr(0, 3) == "\x1B[u") {
      screen.cursor = saved;
      i += 2;
    } else if (rest.substr(0, 4) == "\x1B[7m") {
      screen.lastHighlight = screen.cursor;
      i += 3;
    } else if (rest.front() == '\n') {
      ++screen.cursor;
    }
    if (screen.cursor < 0 || screen.cursor > lowest) screen.wentOff = true;
  }
  return screen;
}

enum class ListKind { kForm, kId };

// Runs one reader and, when it found entries, its menu; checks both.
void exerciseList(fuzz::Session& session, ListKind kind, std::string_view bytes,
                  std::string_view typedKeys, bool present, int& exitCode) {
  // The table the run lends to the list readers and menus: that of the session's record.
  SelectTable& lists = session.record().tables.lists;
  std::string& screen = session.files.standardOutput();
  Snapshot before = snapshot(lists);
  ListReading expected = readReference(present ? bytes : std::string_view());
  std::size_t screenStart = screen.size();
  std::size_t count = 0;
  // As the run does: a list that breaks the limits ends the run after its report.
  exitCode = session.run([&] {
    bool read = kind == ListKind::kForm ? readFormList(lists, count) : readIdList(lists, count);
    if (!read) endRun(1);
  });
  auto context = [&] { return "console: " + fuzz::printable(screen.substr(screenStart)); };
  std::string foundLines = kind == ListKind::kForm
                               ? "Found ZOREK.SCT\r\n=====Select Form mode.=====\r\n"
                               : "Found ZOREK.ID\r\n=====Select ID mode.=====\r\n";

  if (expected.tooLong) {
    FUZZ_CHECK(exitCode == 1, context());
    std::string error = kind == ListKind::kForm ? "ZOREK.SCT file Format Err.\x07\r\n"
                                                : "ZOREK.ID file Format Err.\x07\r\n";
    FUZZ_CHECK(
        screen.compare(screenStart, foundLines.size() + error.size(), foundLines + error) == 0,
        context());
    return;
  }
  FUZZ_CHECK(exitCode == -1, context());
  if (!present) {
    FUZZ_CHECK(count == 0, context());
    FUZZ_CHECK(
        screen.substr(screenStart) == (kind == ListKind::kForm ? "" : "ID file not found\x07\r\n"),
        context());
    return;
  }
  FUZZ_CHECK(screen.substr(screenStart) == foundLines, context());
  FUZZ_CHECK(count == expected.lines.size(), context() + "\ncount " + std::to_string(count));
  for (std::size_t i = 0; i <= kListRows; ++i) {
    const SelectRow& row = lists.rows[i];
    std::string_view wantValue =
        i < count ? std::string_view(expected.lines[i]) : std::string_view(before.value[i]);
    FUZZ_CHECK(row.value.view() == wantValue,
               "row " + std::to_string(i) + ": " + fuzz::printable(row.value.view()));
    FUZZ_CHECK(row.label.view() == before.label[i], "row " + std::to_string(i) + " label changed");
  }
  if (count == 0) return;

  Snapshot raw = snapshot(lists);
  std::size_t menuStart = screen.size();
  std::size_t chosen = kListRows + 1;
  exitCode = session.run([&] {
    chosen = kind == ListKind::kForm ? selectForm(lists, count) : selectId(lists, count);
  });
  auto menuContext = [&] { return "console: " + fuzz::printable(screen.substr(menuStart)); };
  if (exitCode != -1) {
    // Only Ctrl-C or the end of the typed keys ends a menu; Ctrl-C leaves no closing line.
    FUZZ_CHECK(exitCode == 255, menuContext());
    bool inputEnded = screen.find("Console input ended\r\n", menuStart) != std::string::npos;
    FUZZ_CHECK(inputEnded || typedKeys.find('\x03') != std::string_view::npos, menuContext());
    return;
  }
  std::size_t last = kind == ListKind::kForm ? count - 1 : count;
  FUZZ_CHECK(chosen <= last, menuContext() + "\nrow " + std::to_string(chosen));

  bool plainLabels = true;
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view line = raw.value[i];
    const SelectRow& row = lists.rows[i];
    if (line.empty()) {
      FUZZ_CHECK(row.value.empty() && row.label.view() == raw.label[i],
                 "empty row " + std::to_string(i) + " changed");
    } else {
      std::size_t semicolon = line.find(';');
      // A line with no ";", or with nothing after it, has no settled split.
      if (semicolon != std::string_view::npos && semicolon + 1 < line.size()) {
        std::string before;
        std::string_view head = line.substr(0, semicolon);
        std::string_view tail = line.substr(semicolon + 1);
        if (kind == ListKind::kForm) {
          for (char c : head) {
            if (static_cast<unsigned char>(c) > 0x20) before.push_back(c);
          }
          FUZZ_CHECK(row.value.view() == before && row.label.view() == tail,
                     "form row " + std::to_string(i) + " of " + fuzz::printable(line) +
                         " split as " + fuzz::printable(row.value.view()) + " | " +
                         fuzz::printable(row.label.view()));
        } else {
          FUZZ_CHECK(row.label.view() == head && row.value.view() == tail,
                     "ID row " + std::to_string(i) + " of " + fuzz::printable(line) + " split as " +
                         fuzz::printable(row.label.view()) + " | " +
                         fuzz::printable(row.value.view()));
        }
      }
    }
    if (hasControlBytes(row.label.view())) plainLabels = false;
  }
  if (kind == ListKind::kId) {
    FUZZ_CHECK(lists.rows[count].label.view() == "CANCEL" && lists.rows[count].value.view() == "?",
               "CANCEL row");
  }
  for (std::size_t i = last + 1; i <= kListRows; ++i) {
    FUZZ_CHECK(
        lists.rows[i].value.view() == raw.value[i] && lists.rows[i].label.view() == raw.label[i],
        "row " + std::to_string(i) + " beyond the menu changed");
  }
  if (plainLabels) {
    // Title on line 0, rows on lines 1 to last + 1, the cursor ends on the line below them.
    const int lowest = static_cast<int>(last) + 2;
    ScreenLines lines = followLines(std::string_view(screen).substr(menuStart), lowest);
    FUZZ_CHECK(!lines.wentOff, menuContext());
    FUZZ_CHECK(lines.cursor == lowest,
               menuContext() + "\ncursor line " + std::to_string(lines.cursor));
    FUZZ_CHECK(lines.lastHighlight == static_cast<int>(chosen) + 1,
               menuContext() + "\nhighlight line " + std::to_string(lines.lastHighlight));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> sections = fuzz::splitSections(data, size, kSeparator, 4);
  fuzz::Session session;
  SelectTable& lists = session.record().tables.lists;
  std::string_view options = fuzz::section(sections, 0);
  unsigned flags = options.empty() ? 0 : static_cast<unsigned char>(options[0]);
  if (options.size() > 1) session.keys.setScreenColumns(static_cast<unsigned char>(options[1]));
  std::string directory = (flags & 1) != 0 ? "side/" : "";
  bool capitals = (flags & 2) != 0;
  bool formPresent = (flags & 4) == 0;
  bool idPresent = (flags & 8) == 0;
  if ((flags & 1) != 0) session.setEnvironment({"ZOENV=side/"});
  std::string_view formBytes = fuzz::section(sections, 1);
  std::string_view idBytes = fuzz::section(sections, 2);
  if (formPresent) {
    session.files.addFile(directory + (capitals ? "ZOREK.SCT" : "zorek.sct"),
                          std::string(formBytes));
  }
  if (idPresent) {
    session.files.addFile(directory + (capitals ? "ZOREK.ID" : "zorek.id"), std::string(idBytes));
  }
  std::string_view keys = fuzz::section(sections, 3);
  session.keys.setScript(std::string(keys));
  // What an earlier stage left in the table, so that rows a reader or split must not touch show.
  for (std::size_t i = 0; i <= kListRows; ++i) {
    lists.rows[i].value.assign("old value " + std::to_string(i));
    lists.rows[i].label.assign("old label " + std::to_string(i));
  }

  int exitCode = -1;
  exerciseList(session, ListKind::kForm, formBytes, keys, formPresent, exitCode);
  if (exitCode != -1) return 0;
  exerciseList(session, ListKind::kId, idBytes, keys, idPresent, exitCode);
  return 0;
}
