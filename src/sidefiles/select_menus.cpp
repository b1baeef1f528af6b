#include "sidefiles/select_menus.h"

#include <string_view>

#include "console/menu.h"
#include "console/screen_safe_text.h"

namespace {

std::size_t chooseRow(std::string_view heading, const SelectTable& table, std::size_t rows) {
  // The labels as the screen may show them; the rows keep their bytes for what is chosen.
  ScreenSafeText shown[kListRows + 1];
  std::string_view labels[kListRows + 1];
  for (std::size_t i = 0; i < rows; ++i) {
    shown[i] = ScreenSafeText(table.rows[i].label.view(), ScreenTextKind::kLabel);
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
