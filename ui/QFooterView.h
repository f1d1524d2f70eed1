#pragma once

#include <memory>

#include "platform/ui/View.h"
#include "ui/QFooterViewProtocol.h"

namespace quor {

// The legal footer under a form. So far only what the base screen places and tells: its
// delegate and its texts; the links and their layout come with the legal pages.
class QFooterView : public platform::View {
 public:
  using platform::View::View;

  std::shared_ptr<QFooterViewProtocol> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<QFooterViewProtocol> delegate) { delegate_ = std::move(delegate); }

  virtual void setupLocalizedText() {}

 private:
  std::weak_ptr<QFooterViewProtocol> delegate_;
};

}  // namespace quor
