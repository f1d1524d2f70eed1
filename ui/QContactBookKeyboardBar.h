#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Toolbar.h"
#include "ui/QUIProtocol.h"

namespace quor {

// The bar over a form field's keyboard offering "Import From Contacts"; it re-titles itself when
// the language changes.
class QContactBookKeyboardBar : public platform::Toolbar, public QUIProtocol {
 public:
  QContactBookKeyboardBar() = default;
  // `init` is this with no block.
  static std::shared_ptr<QContactBookKeyboardBar> initWithCompletionBlock(std::function<void()> block);

  void addressBookClicked();
  void updateWithNewLocale(const std::shared_ptr<QLocale>& locale) override;
  std::shared_ptr<QLocale> locale() const override { return locale_; }
  void setLocale(std::shared_ptr<QLocale> locale) override { locale_ = std::move(locale); }

  const std::function<void()>& completionBlock() const { return completionBlock_; }
  void setCompletionBlock(std::function<void()> block) { completionBlock_ = std::move(block); }
  std::shared_ptr<platform::BarButtonItem> barButton() const { return barButton_.lock(); }
  const std::string& barButtonTitle() const { return barButtonTitle_; }

 private:
  std::shared_ptr<QLocale> locale_;
  std::function<void()> completionBlock_;
  std::weak_ptr<platform::BarButtonItem> barButton_;
  std::string barButtonTitle_;
};

}  // namespace quor
