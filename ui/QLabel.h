#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "ui/QUIProtocol.h"

namespace quor {

// A label that translates itself: a text key (the English wording) or a list of pieces turned
// into styled text by the screen's function, shown in the label's locale and following every
// change of language the screen passes on. Without a locale it keeps whatever text it has.
class QLabel : public platform::Label, public QUIProtocol {
 public:
  using AttributeFunction = std::function<platform::AttributedString(const std::vector<std::string>& pieces)>;

  QLabel() = default;
  explicit QLabel(platform::Rect frame) : platform::Label(frame) {}

  // QUIProtocol. Setting the locale shows the styled text when a function is set, else the
  // plain translation.
  std::shared_ptr<QLocale> locale() const override { return locale_; }
  void setLocale(std::shared_ptr<QLocale> locale) override;
  void updateWithNewLocale(const std::shared_ptr<QLocale>& locale) override;

  // The text key; setting it shows its plain translation (when a locale is set).
  const std::optional<std::string>& content() const { return content_; }
  void setContent(std::optional<std::string> content);
  // The pieces; setting them shows the styled text (when a function and a locale are set).
  const std::vector<std::string>& attributedContents() const { return attributedContents_; }
  void setAttributedContents(std::vector<std::string> pieces);
  const AttributeFunction& attributeFunction() const { return attributeFunction_; }
  // Stores the function; it takes effect at the next change of the locale or of the pieces.
  void updateAttributeFunction(AttributeFunction function) { attributeFunction_ = std::move(function); }

  // A key's text in the label's language (the key itself while the label has no locale); attribute
  // functions translate their pieces with it.
  std::string translated(const std::string& key) const;

  void updateText();
  // Shows the styled text and answers true when a function and a locale are set.
  bool updateAttributedText();
  void updateAllText();

  void applyLayoutProperties(const nlohmann::json& node, const platform::LayoutContext& context) override;

 private:
  std::string translation() const;

  std::shared_ptr<QLocale> locale_;
  std::optional<std::string> content_;
  std::vector<std::string> attributedContents_;
  AttributeFunction attributeFunction_;
};

}  // namespace quor
