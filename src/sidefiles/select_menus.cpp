#include "sidefiles/select_menus.h"

#include <string_view>

#include "console/charset.h"
#include "console/console.h"
#include "console/menu.h"
#include "console/screen_safe_text.h"

namespace {

constexpr char kEscape = 0x1B;

// A label that ends where its line was cut at 80 bytes may end inside a character or inside the
// colour sequence that closed it: what is left of either is not drawn, where it would show as
// a replacement mark or as ^[[0.
std::string_view withoutCutTail(std::string_view label) {
  label = label.substr(0, lengthWithoutCutCharacter(label));
  std::size_t escape = label.rfind(kEscape);
  if (escape == std::string_view::npos) return label;
  std::string_view tail = label.substr(escape + 1);
  if (!tail.empty() && tail[0] == '[') tail.remove_prefix(1);
  bool open = tail.find_first_not_of("0123456789;") == std::string_view::npos;
  return open ? label.substr(0, escape) : label;
}

std::size_t chooseRow(std::string_view heading, const SelectTable& table, std::size_t rows) {
  // The labels as the screen may show them; the rows keep their bytes for what is chosen.
  ScreenSafeText shown[kListRows + 1];
  std::string_view labels[kListRows + 1];
  for (std::size_t i = 0; i < rows; ++i) {
    shown[i] = ScreenSafeText(withoutCutTail(table.rows[i].label.view()), ScreenTextKind::kLabel);
    labels[i] = shown[i].view();
  }
  return chooseFromMenu(heading, std::span<const std::string_view>(labels, rows));
}

}  // namespace

std::size_t selectForm(SelectTable& table, std::size_t count) {
  splitFormRows(table, count);
  return chooseRow("Select form by Cursor or Pad(2,8)", table, count);
}

std::size_t selectId(SelectTable& table, std::size_t count) {
  splitIdRows(table, count);
  SelectRow& cancel = table.rows[count];
  cancel.label.assign("CANCEL");
  cancel.value.assign("?");
  return chooseRow("Select \"To :\" by Cursor or Pad(2,8)", table, count + 1);
}

void showPresetForm(const SelectTable& table, std::size_t row) {
  console().writeLine("Found ZOREK.SCT");
  ScreenSafeText label(withoutCutTail(table.rows[row].label.view()), ScreenTextKind::kLabel);
  console().writeLine("Form    <= ", label.view());
}
