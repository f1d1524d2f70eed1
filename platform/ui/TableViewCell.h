#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace quor::platform {

class Label;
class ImageView;
class TableView;

enum class TableViewCellStyle { Default = 0, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType {
  None = 0,
  DisclosureIndicator,
  DetailDisclosureButton,
  Checkmark,
  DetailButton
};
enum class TableViewCellSelectionStyle { None = 0, Blue, Gray, Default };

// One row of a table. Its content lives in `contentView` (what a cell's layout file declares is
// moved there when the layout wakes); the accessory sits at its right. The default styles give
// a text label, a detail label (not in the default style) and an image view, made on first use.
//
// Selected and highlighted are plain state that the table sets (a touch highlights, a lift
// selects) and the dump shows; the selection style only says how the platform would paint it.
// A cell leaving the screen goes to its table's reuse queue; `prepareForReuse` runs when the
// table hands it out again.
class TableViewCell : public View {
 public:
  TableViewCell();  // default style, no reuse identifier (classes and layouts registered with a table)
  TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
  ~TableViewCell() override;

  TableViewCellStyle style() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // Set by the table for cells it makes from a registration.
  void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }

  // Made on first use (and then a subview of the cell).
  std::shared_ptr<View> contentView();
  std::shared_ptr<Label> textLabel();
  // Null in the default style, as on the platform.
  std::shared_ptr<Label> detailTextLabel();
  std::shared_ptr<ImageView> imageView();

  TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(TableViewCellAccessoryType type);
  // A custom accessory (shown instead of the type's); null removes it.
  const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
  void setAccessoryView(std::shared_ptr<View> view);

  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle style) { selectionStyle_ = style; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated = false);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated = false);

  // Called when the table hands the cell out again: the default clears highlight and selection.
  virtual void prepareForReuse();

  // The table this cell is a row of, while it is one.
  std::shared_ptr<TableView> tableView() const;

  void layoutSubviews() override;
  void applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) override;
  // Moves the subviews the layout file gave the cell into the content view (subclasses that
  // override it call it first).
  void awakeFromLayout() override;
  void describeAttributes(std::vector<std::string>& out) const override;

  static const char* accessoryName(TableViewCellAccessoryType type);

 private:
  friend class TableView;
  // Subviews made by a layout (or added directly) go into the content view.
  void adoptSubviews();
  double accessoryWidth() const;

  TableViewCellStyle style_ = TableViewCellStyle::Default;
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_;
  std::shared_ptr<Label> detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;
  TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
  std::shared_ptr<View> accessoryView_;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
  bool selected_ = false;
  bool highlighted_ = false;
};

}  // namespace quor::platform
