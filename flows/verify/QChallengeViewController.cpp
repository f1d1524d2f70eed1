/*
 * Shows the questions of a QChallengeInfo in a table, collects up to two answers and sends them.
 * layout() picks one of three table shapes, and the row, height and cell methods branch on it.
 * Typed texts and tapped options end in a1_ and a2_, while q1Answered_ and q2Answered_ decide
 * whether Continue is enabled. verifyChallengeAnswer() sends the answers, and challengeAnswered()
 * shows the error, swaps in a further challenge, opens the terms or moves on. populateView()
 * rebuilds header, footer and button after each layout pass, so lasting state belongs in the
 * fields, not in those views.
 */
#include "flows/verify/QChallengeViewController.h"

#include <algorithm>
#include <cctype>

#include "flows/reset/QOTPCreatePasswordViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QUpdatedTCViewController.h"
#include "flows/verify/QChallengeTypeInView.h"
#include "flows/verify/QCodeFlow.h"
#include "flows/verify/QStepupContinuation.h"
#include "flows/verify/QStepupOptionsViewController.h"
#include "platform/base/AsciiText.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/MainThread.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Regex.h"
#include "platform/base/Utf16.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "records/QChallengeAnswer.h"
#include "records/QChallengeInfo.h"
#include "records/QChallengeQuestion.h"
#include "records/QErrorCodes.h"
#include "records/QLocaleManager.h"
#include "records/QSessionController.h"
#include "services/QOTPManager.h"
#include "services/QSignInManager.h"
#include "services/QTokenManager.h"
#include "services/analytics/QuorAdTrackingManager.h"
#include "text/SDKImage.h"
#include "ui/QCustomNavBar.h"
#include "ui/QFontManager.h"
#include "ui/QFooterView.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QLoadingViewController.h"

namespace quor {

namespace {

// isChoice() treats whatever is neither TYPE_IN nor TYPE_DATE_IN as a choice, a missing type
// included. The two choice names are therefore compared only in viewDidLoad().
constexpr const char *kTypeIn = "TYPE_IN";
constexpr const char *kTypeDateIn = "TYPE_DATE_IN";
constexpr const char *kSelect = "SELECT";
constexpr const char *kMultipleChoice = "MULTIPLE_CHOICE";
constexpr const char *kLabelRowIdentifier = "question-section-header-identifier";
constexpr const char *kOptionRowIdentifier = "multi-question-identifier";
// The answer view inside a reused answer cell.
constexpr std::int64_t kAnswerViewTag = 4242;

bool textContains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// An empty text counts as blank too, since the search then finds no character at all.
bool isBlankAnswer(const std::string &text) { return text.find_first_not_of(" \t\n\r") == std::string::npos; }

// An option that is not a string becomes an empty text instead of being dropped, so that the
// option at index i stays in table row i + 1. A missing list or one that is not an array gives no
// options.
std::vector<std::string> optionsOf(const QChallengeQuestion &question) {
  std::vector<std::string> options;
  if (const auto &list = question.answerOptions(); list && list->is_array()) {
    for (const auto &option : *list) options.push_back(option.is_string() ? option.get<std::string>() : std::string());
  }
  return options;
}

// The identifier decides which cells can stand in for one another; a new cell is made only when
// the table has none to reuse under it.
std::shared_ptr<platform::TableViewCell> cellFor(platform::TableView &table, const std::string &identifier) {
  auto cell = table.dequeueReusableCellWithIdentifier(identifier);
  if (!cell) cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, identifier);
  return cell;
}

}  // namespace

// The question table's data source and delegate: it asks the screen, which owns
// it.
class QChallengeViewController::Table : public platform::TableViewDataSource, public platform::TableViewDelegate {
 public:
  explicit Table(QChallengeViewController &screen) : screen_(screen) {}
  long numberOfSectionsInTableView(platform::TableView &) override { return screen_.numberOfSections(); }
  long tableViewNumberOfRowsInSection(platform::TableView &, long section) override {
    return screen_.numberOfRows(section);
  }
  std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(platform::TableView &table,
                                                                          const platform::IndexPath &path) override {
    return screen_.cellForRow(table, path);
  }
  std::optional<double> tableViewHeightForRowAtIndexPath(platform::TableView &,
                                                         const platform::IndexPath &path) override {
    return screen_.heightForRow(path);
  }
  void tableViewWillDisplayCell(platform::TableView &, platform::TableViewCell &cell,
                                const platform::IndexPath &path) override {
    screen_.willDisplayCell(cell, path);
  }
  // Label rows refuse both the highlight here and the selection below, so a tap on a question's
  // text gives no feedback and does not reach didSelectRow().
  bool tableViewShouldHighlightRowAtIndexPath(platform::TableView &, const platform::IndexPath &path) override {
    return !screen_.isLabelRow(path);
  }
  std::optional<platform::IndexPath> tableViewWillSelectRowAtIndexPath(platform::TableView &,
                                                                       const platform::IndexPath &path) override {
    if (screen_.isLabelRow(path)) return std::nullopt;
    return path;
  }
  void tableViewDidSelectRowAtIndexPath(platform::TableView &table, const platform::IndexPath &path) override {
    screen_.didSelectRow(table, path);
  }

 private:
  QChallengeViewController &screen_;  // owns this table adapter
};

QChallengeViewController::QChallengeViewController()
    : QViewController("QChallengeViewController"), table_(std::make_shared<Table>(*this)) {
  // Created here but given its delegate only in viewDidLoad(), because no shared pointer to this
  // screen exists yet while the constructor runs.
  legalFooter_ = QFooterView::create({0, 0, 375, 36});
}

// The keyboard observers capture a bare `this` and the table adapter holds a plain reference to
// the screen. Both links are cut here, so that neither a notification nor a table view that lives
// longer can call into a destroyed screen.
QChallengeViewController::~QChallengeViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this, platform::kKeyboardDidShowNotification);
  platform::NotificationCenter::defaultCenter().removeObserver(this, platform::kKeyboardWillHideNotification);
  if (challengeQuestionsView_) {
    challengeQuestionsView_->setDataSource({});
    challengeQuestionsView_->setDelegate({});
  }
}

void QChallengeViewController::bindLayout(platform::LayoutBinder &b) {
  QViewController::bindLayout(b);
  b.outlet("challengeQuestionsView", challengeQuestionsView_);
}

// ---------------------------------------------------------------- life cycle

void QChallengeViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  if (legalFooter_) legalFooter_->setDelegate(selfPointer());
  typeInTextFields_.clear();
  setLastViewAboveFooter(challengeQuestionsView_);
  sendZNTScreenLoad(kStep);
  updateNavBar();
  // One branch is a temporary, so the expression gives a copy of the list that lives until this
  // function ends. Pointers into it must not be kept; q1() and q2() point into the challenge's own
  // list instead.
  const auto &list = challengeInfo_ ? challengeInfo_->subQuestionList() : std::vector<QChallengeQuestion>{};
  // True for exactly two questions of which neither is a date or a choice. TYPE_IN with TYPE_IN
  // gives true; TYPE_IN with TYPE_DATE_IN gives false and so the Mixed layout. It is worked out
  // only here, so the challenge must be set before the view loads, and it must be known before the
  // table asks for rows.
  areTheQuestionsTypeIn_ = list.size() == 2 && std::none_of(list.begin(), list.end(), [](const auto &q) {
                             const std::string type = q.answerType().value_or("");
                             return type == kTypeDateIn || type == kSelect || type == kMultipleChoice;
                           });
  if (challengeQuestionsView_) {
    challengeQuestionsView_->setDataSource(table_);
    challengeQuestionsView_->setDelegate(table_);
    setScrollView(challengeQuestionsView_);
  }
  auto &center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, platform::kKeyboardDidShowNotification,
                     [this](const platform::Notification &n) { keyboardWasShown(n); });
  center.addObserver(this, platform::kKeyboardWillHideNotification,
                     [this](const platform::Notification &n) { keyboardWillBeHidden(n); });
}

// Header, footer and button take their sizes from the table's width and the bar's height, which
// are settled only after layout. They are rebuilt here on each pass, and the root view is then
// laid out again to place them.
void QChallengeViewController::viewDidLayoutSubviews() {
  QViewController::viewDidLayoutSubviews();
  populateView();
  if (auto root = view()) root->layoutIfNeeded();
}

void QChallengeViewController::viewWillAppear(bool animated) {
  QViewController::viewWillAppear(animated);
  // In a reset the way back is hidden. Through this screen's own answer, not the bar's button:
  // the bar keeps its buttons for the screens that follow, and the review after the reset
  // shows its left button again.
  if (otpFlow_) {
    setShowLeftNavBarButton(false);
    updateNavBar();
  }
  enableContinueButtonIfApplicable();
  setCurrentAbondonScreenForZNT(std::string(kStep));
}

void QChallengeViewController::viewDidAppear(bool animated) {
  QViewController::viewDidAppear(animated);
  std::weak_ptr<QChallengeViewController> weak = std::static_pointer_cast<QChallengeViewController>(selfPointer());
  // Text fields are listed as their cells are made, so the keyboard waits for a later turn of the
  // main queue. The screen may be gone by then, hence the weak pointer.
  platform::DispatchQueue::main().after(0, [weak] {
    if (auto self = weak.lock()) self->activateKeyboardDisplayIfApplicable();
  });
}

// A screen that is merely covered by another one still has its index in the stack and keeps the
// answers, so the user can return to them.
void QChallengeViewController::viewDidDisappear(bool animated) {
  QViewController::viewDidDisappear(animated);
  // Answers are never kept once the screen has left its stack.
  if (!getSelfIndex()) wipeAnswers();
}

// Takes the first field whose cell was made; with choice questions alone the list is empty and no
// keyboard appears.
void QChallengeViewController::activateKeyboardDisplayIfApplicable() {
  if (!typeInTextFields_.empty()) typeInTextFields_.front()->becomeFirstResponder();
}

void QChallengeViewController::setupLocalizationOnView() {
  QViewController::setupLocalizationOnView();
  setLeftNavButtonTitle(localized("Cancel"));
}

std::optional<std::string> QChallengeViewController::accessibilityScreenName() {
  return localized("For your own security, can you please answer following questions.");
}

std::optional<bool> QChallengeViewController::navigationBarShowBackImage(QCustomNavBar &, platform::BarButtonItem *) {
  return false;
}

// A touch on the table itself is refused; others are left to the base class. The touch's view may
// already have expired, in which case the cast gives null and the base class decides as well.
bool QChallengeViewController::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer &recognizer,
                                                                   const platform::Touch &touch) {
  auto view = touch.view.lock();
  return !std::dynamic_pointer_cast<platform::TableView>(view) &&
         QViewController::gestureRecognizerShouldReceiveTouch(recognizer, touch);
}

// ---------------------------------------------------------------- questions
// and layout

bool QChallengeViewController::challengeHasSubQuestions() const {
  return challengeInfo_ && !challengeInfo_->subQuestionList().empty();
}

// Points into the list held by challengeInfo_, as q2() does, so the result must not be kept once
// the challenge is replaced. Null means there is no such question.
const QChallengeQuestion *QChallengeViewController::q1() const {
  if (!challengeInfo_ || challengeInfo_->subQuestionList().empty()) return nullptr;
  return &challengeInfo_->subQuestionList()[0];
}

const QChallengeQuestion *QChallengeViewController::q2() const {
  if (!challengeInfo_ || challengeInfo_->subQuestionList().size() < 2) return nullptr;
  return &challengeInfo_->subQuestionList()[1];
}

// No challenge or no sub-questions gives Single, two plain text questions give TwoTextFields, and
// the rest is Mixed, a lone sub-question included. A result other than Single therefore implies
// that challengeInfo_ is set, and callers use it without a check.
QChallengeViewController::Layout QChallengeViewController::layout() const {
  if (!challengeHasSubQuestions()) return Layout::Single;
  return areTheQuestionsTypeIn_ ? Layout::TwoTextFields : Layout::Mixed;
}

bool QChallengeViewController::isChoice(const QChallengeQuestion &question) {
  const std::string type = question.answerType().value_or("");
  return type != kTypeIn && type != kTypeDateIn;
}

bool QChallengeViewController::isTextType(const QChallengeQuestion &question) { return !isChoice(question); }

// Compares label texts, not addresses, and tries the first question first, so the labels have to
// differ for the second to be found. 0 means neither; callers then leave the stored answers and
// selections alone.
int QChallengeViewController::questionNumber(const QChallengeQuestion &question) const {
  const auto label = question.questionLabel();
  if (q1() && q1()->questionLabel() == label) return 1;
  if (q2() && q2()->questionLabel() == label) return 2;
  return 0;
}

// Also serves as a plain lookup by index: in the TwoTextFields layout cellForRow() passes the row,
// since both questions share one section there. An index out of range gives null.
const QChallengeQuestion *QChallengeViewController::questionOfSection(long section) const {
  if (!challengeInfo_ || section < 0) return nullptr;
  const auto &list = challengeInfo_->subQuestionList();
  return static_cast<std::size_t>(section) < list.size() ? &list[static_cast<std::size_t>(section)] : nullptr;
}

const QChallengeQuestion *QChallengeViewController::questionForTag(std::int64_t tag) const {
  if (tag == kFirstFieldTag) return q1();
  if (tag == kSecondFieldTag) return q2();
  return nullptr;
}

long QChallengeViewController::numberOfSections() const {
  if (layout() != Layout::Mixed) return 1;
  return static_cast<long>(challengeInfo_->subQuestionList().size());
}

long QChallengeViewController::numberOfRows(long section) const {
  switch (layout()) {
    case Layout::Single:
      return 1;
    case Layout::TwoTextFields:
      return static_cast<long>(challengeInfo_->subQuestionList().size());
    case Layout::Mixed:
      break;
  }
  const auto *question = questionOfSection(section);
  if (!question) return 0;
  // The extra row is the question's label. A choice with four options has 1 + 4 = 5 rows; a text
  // question has its label and one answer row.
  return isChoice(*question) ? 1 + static_cast<long>(optionsOf(*question).size()) : 2;
}

bool QChallengeViewController::isLabelRow(const platform::IndexPath &path) const {
  return layout() == Layout::Mixed && path.row == 0;
}

double QChallengeViewController::heightForRow(const platform::IndexPath &path) const {
  if (layout() != Layout::Mixed) return QChallengeTypeInView::kHeight;
  const auto *question = questionOfSection(path.section);
  if (!question) return QChallengeTypeInView::kHeight;
  if (path.row == 0) {
    // Measures the text with a label that is never shown. Its font and line setting must match
    // those of cellForRow() and willDisplayCell(), or long questions would be cut off or leave a
    // gap.
    auto label = std::make_shared<platform::Label>();
    label->setFont(QFontManager::SDKFont(12));
    label->setNumberOfLines(0);
    label->setText(question->questionLabel().value_or(""));
    const double width = challengeQuestionsView_ ? challengeQuestionsView_->bounds().width() : 375;
    return std::max(kOptionRowHeight, sizeOfMultiLineLabel(label, width).height);
  }
  return isChoice(*question) ? kOptionRowHeight : QChallengeTypeInView::kHeight;
}

std::shared_ptr<platform::TableViewCell> QChallengeViewController::cellForRow(platform::TableView &table,
                                                                              const platform::IndexPath &path) {
  switch (layout()) {
    case Layout::Single:
      return answerCell(table, path, nullptr);
    case Layout::TwoTextFields:
      // The row is the question's index here, because both fields lie in section 0.
      return answerCell(table, path, questionOfSection(path.row));
    case Layout::Mixed:
      break;
  }
  const auto *question = questionOfSection(path.section);
  if (!question) return cellFor(table, kLabelRowIdentifier);
  if (path.row == 0) {
    auto cell = cellFor(table, kLabelRowIdentifier);
    auto label = cell->textLabel();
    label->setText(question->questionLabel().value_or(""));
    label->setNumberOfLines(0);
    cell->setIsAccessibilityElement(true);
    if (isChoice(*question)) addBottomLine(*cell, kLabelLineTag);
    return cell;
  }
  if (!isChoice(*question)) return answerCell(table, path, question);
  auto cell = cellFor(table, kOptionRowIdentifier);
  const auto options = optionsOf(*question);
  // Row 0 is the label, so row 3 shows options[2]. An index past the end gives an empty text
  // instead of reading outside the list.
  const auto index = static_cast<std::size_t>(path.row - 1);
  const std::string option = index < options.size() ? options[index] : std::string();
  auto label = cell->textLabel();
  label->setText(option);
  label->setNumberOfLines(0);
  cell->setAccessibilityHint(localized("Double tap to choose your answer."));
  cell->setIsAccessibilityElement(true);
  addBottomLine(*cell, kOptionLineTag);
  const int number = questionNumber(*question);
  // For number 0 this refers to the second selection, which is harmless because the test below
  // demands a number other than 0.
  const auto &chosen = number == 1 ? q1SelectedIndexPath_ : q2SelectedIndexPath_;
  if (number != 0 && chosen == path) {
    auto check = std::make_shared<platform::ImageView>(platform::Rect{0, 0, 24, 20});
    check->setImage(SDKImage::sdkImageNamed("icon_checkmark.png"));
    cell->setAccessoryView(check);
    // A tapped option becomes an answer here, while its cell is built, and not in didSelectRow().
    // That method therefore has to set the selection and reload the section before the answer can
    // be sent.
    auto answer = std::make_shared<QChallengeAnswer>(question->subQuestionId(), option);
    (number == 1 ? a1_ : a2_) = answer;
  } else {
    // A reused option cell never carries another row's check mark.
    cell->setAccessoryView(nullptr);
  }
  return cell;
}

std::shared_ptr<platform::TableViewCell> QChallengeViewController::answerCell(platform::TableView &table,
                                                                              const platform::IndexPath &path,
                                                                              const QChallengeQuestion *question) {
  const bool single = layout() == Layout::Single;
  const int number = question ? questionNumber(*question) : 0;
  const std::int64_t tag = single ? kSingleFieldTag : number == 1 ? kFirstFieldTag : number == 2 ? kSecondFieldTag : 0;
  // Each question gets an identifier of its own, so a field with typed text is not reused for
  // another question. Tag 0 is shared by questions that are neither first nor second, so the
  // section is added: section 2 gives "type-in-question-identifier-0-2".
  const std::string identifier =
      (single ? "master-question-type-in-question-identifier-" : "type-in-question-identifier-") + std::to_string(tag) +
      (tag == 0 ? "-" + std::to_string(path.section) : "");
  auto cell = cellFor(table, identifier);
  auto content = cell->contentView();
  // A reused cell keeps its one answer view (and its text field is listed
  // once).
  auto answerView = std::dynamic_pointer_cast<QChallengeTypeInView>(content->viewWithTag(kAnswerViewTag));
  const bool fresh = !answerView;
  if (fresh) {
    answerView = QChallengeTypeInView::create();
    answerView->setTag(kAnswerViewTag);
    content->addSubview(answerView);
  }
  const platform::Rect f = answerView->frame();
  answerView->setFrame({f.x(), f.y(), table.bounds().width(), f.height()});
  auto field = answerView->answerTextField();
  if (!field) return cell;
  field->setDelegate(std::dynamic_pointer_cast<QGlobalFormTextFieldProtocol>(selfPointer()));
  field->setAccessibilityHint(localized("Double tap to edit."));
  field->setTag(tag);
  auto input = field->textField();
  // The list serves later to raise the keyboard and to wipe the texts, so a field has to be in it
  // from the moment it can be typed into.
  if (std::find(typeInTextFields_.begin(), typeInTextFields_.end(), input) == typeInTextFields_.end()) {
    typeInTextFields_.push_back(input);
  }
  // Two plain fields have no label row, so the question itself becomes the placeholder. In the
  // other layouts the question stands above and the field just says "Answer".
  std::string placeholder =
      layout() == Layout::TwoTextFields && question ? question->questionLabel().value_or("") : localized("Answer");
  // A reused field still holds what was typed, so the recorded answer is put back only into a
  // newly made one. Number 0 has no recorded answer to restore.
  if (fresh && number != 0) {
    const auto &recorded = number == 1 ? a1_ : a2_;
    if (recorded && recorded->answer()) field->setTextFieldText(*recorded->answer());
  }
  if (question && question->answerType().value_or("") == kTypeDateIn) {
    // An empty label falls back to "Answer", which gives "Answer   (MM/YY)". The number pad offers
    // no slash, so updateViewForChangesInTextField() puts it in.
    placeholder = (placeholder.empty() ? localized("Answer") : placeholder) + "   (MM/YY)";
    input->setKeyboardType(platform::KeyboardType::NumberPad);
    field->setAccessibilityHint(localized("Please type expiry as MM/YY"));
  } else if (question && question->answerType().value_or("") == kTypeIn) {
    // The keyboard follows words in the question, compared in lower case. The order matters: with
    // English texts "Phone number" already matches "number" and gets the number pad, so the phone
    // branch sees only labels without "digit" or "number".
    const std::string label = platform::asciiLower(question->questionLabel().value_or(""));
    if (textContains(label, platform::asciiLower(localized("digit"))) ||
        textContains(label, platform::asciiLower(localized("number")))) {
      input->setKeyboardType(platform::KeyboardType::NumberPad);
    } else if (textContains(label, "phone")) {
      input->setKeyboardType(platform::KeyboardType::Default);
    } else if (textContains(label, platform::asciiLower(localized("Zip Code"))) ||
               textContains(label, platform::asciiLower(localized("Post Code"))) || textContains(label, "zipcode") ||
               textContains(label, "postcode") || textContains(label, "postal code")) {
      auto locale = QLocaleManager::sharedInstance()->sdkLocale();
      const std::string country = platform::asciiLower(locale ? locale->shortCountryName.value_or("") : std::string());
      // These are substring tests on the country name. Without a locale the name is empty, none of
      // them matches and the keyboard stays as it was.
      if (textContains(country, "us") || textContains(country, "au") || textContains(country, "ca")) {
        input->setKeyboardType(platform::KeyboardType::Default);
        input->setAutocapitalizationType(platform::AutocapitalizationType::AllCharacters);
      }
    }
  }
  field->setTextFieldPlaceholder(placeholder);
  // The bottom border closes the form: the single field, a lone sub-question,
  // the last of two fields, or a text answer whose other question is a choice.
  bool border = single || challengeInfo_->subQuestionList().size() == 1;
  if (layout() == Layout::TwoTextFields) border = border || number == 2;
  if (layout() == Layout::Mixed && question) {
    // The other question is looked up by number; for number 0 it stays null and adds no border.
    const QChallengeQuestion *other = number == 1 ? q2() : number == 2 ? q1() : nullptr;
    border = border || (other && isChoice(*other));
  }
  if (border) {
    field->showHideFooterBorder(1);
    field->setIsLastFormField(true);
  }
  return cell;
}

void QChallengeViewController::addBottomLine(platform::TableViewCell &cell, std::int64_t tag) {
  auto content = cell.contentView();
  // The line is found again by its tag, so a reused cell does not collect one more line each time
  // it is configured.
  if (content->viewWithTag(tag)) return;
  // The 30 points are the two side margins of 15: a width of 375 gives a line of 345 starting at x
  // = 15.
  const double width = (view() ? view()->bounds().width() : 375) - 30;
  auto line = std::make_shared<platform::View>(platform::Rect{15, content->bounds().height() - 1, width, 1});
  line->setBackgroundColor(platform::Color::rgb255(204, 204, 204));
  line->setTag(tag);
  content->addSubview(line);
}

// Only Mixed cells use the built-in text label; in the other layouts the cell holds an answer view
// and needs no styling here. The 12-point font must stay equal to the one heightForRow() measures
// with.
void QChallengeViewController::willDisplayCell(platform::TableViewCell &cell, const platform::IndexPath &path) {
  if (layout() != Layout::Mixed) return;
  const auto *question = questionOfSection(path.section);
  if (!question) return;
  if (path.row == 0) {
    cell.textLabel()->setTextColor(QCodeFlow::greyText());
    cell.textLabel()->setFont(QFontManager::SDKFont(12));
  } else if (isChoice(*question)) {
    cell.textLabel()->setFont(QFontManager::SDKFont(16));
  }
}

void QChallengeViewController::didSelectRow(platform::TableView &table, const platform::IndexPath &path) {
  const auto *question = layout() == Layout::Mixed ? questionOfSection(path.section) : nullptr;
  if (question && isChoice(*question) && path.row > 0) {
    // Typing in the other question's field ends first, so its keyboard is closed before the
    // section is rebuilt.
    if (auto root = view()) root->endEditing(true);
    const int number = questionNumber(*question);
    if (number != 0) {
      auto &chosen = number == 1 ? q1SelectedIndexPath_ : q2SelectedIndexPath_;
      if (chosen) {
        // The old row's cell may be scrolled out of sight, and then there is none to clear;
        // cellForRow() leaves the mark off when it builds that row again.
        if (auto previous = table.cellForRowAtIndexPath(*chosen)) previous->setAccessoryView(nullptr);
      }
      // Must be set before the reload, because cellForRow() compares each row with it to place the
      // check mark and to record the answer.
      chosen = path;
      (number == 1 ? q1Answered_ : q2Answered_) = true;
      table.reloadSections({path.section}, platform::TableViewRowAnimation::Automatic);
      // Makes the table build the reloaded cells now instead of at its next layout, so that the
      // chosen answer is recorded before the button is enabled.
      table.layoutIfNeeded();
      enableContinueButtonIfApplicable();
    }
  }
  // Reached for the other rows too, so a tapped row does not stay highlighted when it chooses
  // nothing.
  table.deselectRowAtIndexPath(path, true);
}

void QChallengeViewController::populateView() {
  auto table = challengeQuestionsView_;
  if (!table) return;
  const double width = table->bounds().width();
  const std::string questionText = challengeInfo_ ? challengeInfo_->questionText().value_or("") : std::string();

  auto title = std::make_shared<platform::Label>();
  title->setText(localized("Please confirm your identity"));
  title->setTextColor(QCodeFlow::darkText());
  title->setFont(QFontManager::SDKFont(17));
  std::shared_ptr<platform::View> header;
  if (!questionText.empty()) {
    title->setFrame({15, 15, width, 25});
    auto text = std::make_shared<platform::Label>();
    text->setNumberOfLines(0);
    text->setFont(QFontManager::SDKFont(12));
    text->setTextColor(QCodeFlow::greyText());
    text->setText(questionText);
    const double h = sizeOfMultiLineLabel(text, width - 30).height;
    text->setFrame({15, 40, width - 30, h});
    // The height is the text's top edge plus its measured height: a text 30 high gives 40 + 30 =
    // 70. Without a question text the header is a fixed 35.
    header = std::make_shared<platform::View>(platform::Rect{0, 0, width - 30, 40 + h});
    header->addSubview(title);
    header->addSubview(text);
  } else {
    title->setFrame({15, 15, width, 20});
    header = std::make_shared<platform::View>(platform::Rect{0, 0, QSessionController::sdkWindowWidth(), 35});
    header->addSubview(title);
  }
  table->setTableHeaderView(header);

  auto button = std::make_shared<QGlobalCTAButton>(platform::Rect{15, 30, width - 30, 40});
  QCodeFlow::setButtonTitle(button, "Continue");
  // The screen owns this button, so the button's handler holds the screen weakly to avoid a cycle.
  std::weak_ptr<QChallengeViewController> weak = std::static_pointer_cast<QChallengeViewController>(selfPointer());
  button->addTarget(
      this,
      [weak](platform::Control &) {
        if (auto self = weak.lock()) self->globalButtonContinueAction();
      },
      platform::kControlEventTouchUpInside, "globalButtonContinueAction");
  button->setEnabled(false);
  globalContinueButton_ = button;

  double barHeight = 0;
  if (auto nav = navigationController()) barHeight = nav->navigationBar() ? nav->navigationBar()->frame().height() : 0;
  // The footer fills what is left of the window, which puts the legal links at the bottom. With a
  // window of 667, a bar of 44, a header of 35 and predicted rows of 50 it is 667 - 44 - 20 - 35 -
  // 50 = 518 high. When the rows leave little room, 126 still holds the button (30 to 70) and the
  // links (90 to 126) without overlap.
  const double footerHeight = std::max(126.0, QSessionController::sdkWindowHeight() - barHeight - 20 -
                                                  header->frame().height() - predictTableViewHeight());
  auto footer = std::make_shared<platform::View>(platform::Rect{0, 0, width, footerHeight});
  footer->addSubview(button);
  if (legalFooter_) {
    // Unlike the button, this view is made once and moved into each new footer, so its delegate
    // stays set.
    legalFooter_->setFrame({0, footerHeight - 36, width, 36});
    footer->addSubview(legalFooter_);
  }
  table->setTableFooterView(footer);
  if (layout() == Layout::TwoTextFields) table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  table->reloadData();
  // The rebuilt button starts disabled; answers already given count at once
  // (they did not before, which left a complete form with a dead button after a
  // layout pass).
  enableContinueButtonIfApplicable();
}

// A rough estimate used only to size the footer, not the real row heights. Two plain fields count
// as 136, close to 2 × 67 = 134. In the mixed case only options are counted per question: a choice
// with four options plus a text question, with a question text above, gives 4 × 50 + 50 + 68 =
// 318. Without that text 50 is added.
double QChallengeViewController::predictTableViewHeight() const {
  const auto count = challengeInfo_ ? challengeInfo_->subQuestionList().size() : 0;
  const bool noText = !challengeInfo_ || challengeInfo_->questionText().value_or("").empty();
  if (count < 2) return 50;
  if (areTheQuestionsTypeIn_) return 136 + (noText ? 50 : 0);
  double height = 0;
  for (const auto &question : challengeInfo_->subQuestionList()) {
    if (isChoice(question)) height += 50 * static_cast<double>(optionsOf(question).size());
  }
  return height + 50 + (noText ? 50 : 0) + 68;
}

void QChallengeViewController::enableContinueButtonIfApplicable() {
  // With no second question the first answer is enough; the Single layout also reports through
  // q1Answered_.
  const bool enabled = q1Answered_ && (!q2() || q2Answered_);
  if (!globalContinueButton_) return;
  globalContinueButton_->setEnabled(enabled);
  globalContinueButton_->setAccessibilityHint(enabled ? localized("Double tap to proceed.") : std::string());
}

// ---------------------------------------------------------------- typing and
// answers

std::string QChallengeViewController::dateAnswer(const std::string &typed) {
  // Turns month and year around for sending: "05/27" splits into "05" and "27", the year becomes
  // "2027" and the result is "202705". A year that is not two characters long is kept, so
  // "05/2027" gives the same.
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t slash = typed.find('/'); slash != std::string::npos; slash = typed.find('/', start)) {
    parts.push_back(typed.substr(start, slash - start));
    start = slash + 1;
  }
  parts.push_back(typed.substr(start));
  // Without a slash there is no year to move, so the text goes back as it was typed.
  if (parts.size() < 2) return typed;
  std::string year = parts[1];
  if (platform::Utf16::length(year) == 2) year = "20" + year;
  return year + parts[0];
}

std::string QChallengeViewController::sanitizedTypeInAnswer(const std::string &answer) {
  // Compiled on the first call and kept for later ones. If the pattern cannot be made, the answer
  // is only trimmed.
  static const auto pattern = platform::Regex::make("[^\\p{Alnum}\\s]");
  std::string cleaned = pattern ? pattern->replaceAll(answer, "") : answer;
  // Trimming comes after the removal, since dropping a mark can leave a space at the edge: " 12-34
  // A. " becomes " 1234 A " and then "1234 A". If nothing but spaces is left, the result is empty.
  const auto first = cleaned.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const auto last = cleaned.find_last_not_of(" \t");
  return cleaned.substr(first, last - first + 1);
}

void QChallengeViewController::handleTextFieldAndContinueButton(QGlobalFormTextField &field) {
  const std::string text = field.textField()->storedText();
  const std::int64_t tag = field.tag();
  if (tag == kSingleFieldTag) {
    // In the Single layout there are no sub-questions, so q1() is null and the answer carries no
    // sub-question id.
    a1_ =
        text.empty() ? nullptr : std::make_shared<QChallengeAnswer>(q1() ? q1()->subQuestionId() : std::nullopt, text);
    // A text of spaces alone is stored as an answer but does not count as given, so Continue stays
    // disabled.
    q1Answered_ = !isBlankAnswer(text);
  } else if ((tag == kFirstFieldTag || tag == kSecondFieldTag) && challengeHasSubQuestions()) {
    const auto *question = questionForTag(tag);
    // The tag selects answer and flag together, and both are references, so the assignments below
    // change the screen's own fields.
    auto &answer = tag == kFirstFieldTag ? a1_ : a2_;
    auto &answered = tag == kFirstFieldTag ? q1Answered_ : q2Answered_;
    if (question) {
      if (text.empty()) {
        answer = nullptr;
      } else {
        const bool date = question->answerType().value_or("") == kTypeDateIn;
        answer = std::make_shared<QChallengeAnswer>(question->subQuestionId(), date ? dateAnswer(text) : text);
      }
      // An answer needs three characters before it counts, or one when the question mentions a
      // phone: "ab" leaves the button disabled and "abc" enables it. The typed text is measured,
      // not the converted date.
      const std::size_t least =
          textContains(platform::asciiLower(question->questionLabel().value_or("")), "phone") ? 1 : 3;
      answered = platform::Utf16::length(text) >= least && !isBlankAnswer(text);
    }
  }
  enableContinueButtonIfApplicable();
}

void QChallengeViewController::updateViewForChangesInTextField(QGlobalFormTextField &field) {
  const auto *question = questionForTag(field.tag());
  std::string text = field.textField()->storedText();
  if (question && question->answerType().value_or("") == kTypeDateIn && !text.empty()) {
    const std::size_t length = platform::Utf16::length(text);
    // After the month the slash is added at once, so "05" becomes "05/".
    if (length == 2) {
      field.setTextFieldText(text + "/");
    } else if (length >= 3 && platform::Utf16::substring(text, 2, 1) != "/") {
      field.setTextFieldText(platform::Utf16::replaceRange(text, 2, 0, "/"));
    }
  }
  // Has to come after the slash is placed, because the text is read from the field again and
  // dateAnswer() converts only a text with a slash.
  handleTextFieldAndContinueButton(field);
}

void QChallengeViewController::globalTextFieldDidBeginEditing(QGlobalFormTextField &field, platform::TextField &) {
  if (layout() != Layout::TwoTextFields) {
    scrollTheViewToTop(challengeQuestionsView_, std::static_pointer_cast<platform::View>(field.shared_from_this()));
  }
}

void QChallengeViewController::globalTextFieldDidEndEditing(QGlobalFormTextField &field,
                                                            platform::TextField &textField) {
  field.setTextFieldText(textField.storedText());
  // Records the final text at once, in case editing ends before the delayed call for the last
  // keystroke has run.
  handleTextFieldAndContinueButton(field);
}

void QChallengeViewController::globalTextFieldShouldClear(QGlobalFormTextField &field, platform::TextField &) {
  // The field is emptied before the answer is worked out, so the stored answer is dropped and
  // Continue is disabled.
  clearTextField(std::static_pointer_cast<platform::View>(field.shared_from_this()));
  handleTextFieldAndContinueButton(field);
}

bool QChallengeViewController::globalTextFieldWithTextFieldShouldChangeCharactersInRange(
    QGlobalFormTextField &field, platform::TextField &textField, platform::TextRange, const std::string &replacement) {
  std::weak_ptr<QGlobalFormTextField> weakField =
      std::static_pointer_cast<QGlobalFormTextField>(field.shared_from_this());
  std::weak_ptr<QChallengeViewController> weak = std::static_pointer_cast<QChallengeViewController>(selfPointer());
  // This method is asked before the change is applied, so the field still holds the old text. The
  // new text is examined after a short delay, and by then the screen or the field may be gone.
  platform::DispatchQueue::main().after(kTypingDelay, [weak, weakField] {
    auto self = weak.lock();
    auto changed = weakField.lock();
    if (self && changed) self->updateViewForChangesInTextField(*changed);
  });
  // Deleting is allowed even at the limit; otherwise a full field could not be corrected.
  if (replacement.empty()) return true;
  const std::size_t limit = field.tag() == kSingleFieldTag ? kSingleFieldLimit : kFieldLimit;
  // Measures the text before the change, so a field already at its limit accepts no further
  // typing.
  return platform::Utf16::length(textField.storedText()) < limit;
}

bool QChallengeViewController::globalTextFieldShouldReturn(QGlobalFormTextField &, platform::TextField &textField) {
  // Giving up the focus first lets the end-of-editing handler record the text before the button's
  // state is read. Return then sends only if Continue could be tapped.
  textField.resignFirstResponder();
  if (globalContinueButton_ && globalContinueButton_->isEnabled()) verifyChallengeAnswer();
  return true;
}

// ---------------------------------------------------------------- sending

void QChallengeViewController::globalButtonContinueAction() {
  if (globalContinueButton_ && globalContinueButton_->isEnabled()) verifyChallengeAnswer();
}

void QChallengeViewController::prepareAnswersForSending() {
  QLoadingViewController::sharedInstance()->showSpinner();
  // Must come before the cleaning: the end of editing records the raw text in a new answer object,
  // which would replace a cleaned one.
  if (auto root = view()) root->endEditing(true);
  // The pairs copy shared pointers, so setAnswer() changes the very objects a1_ and a2_ refer to.
  // Only TYPE_IN answers are cleaned; dates, options and the answer to a single question go out as
  // recorded.
  for (auto [question, answer] : {std::pair{q1(), a1_}, std::pair{q2(), a2_}}) {
    if (question && answer && question->answerType().value_or("") == kTypeIn) {
      answer->setAnswer(sanitizedTypeInAnswer(answer->answer().value_or("")));
    }
  }
}

void QChallengeViewController::verifyChallengeAnswer() {
  QUOR_ASSERT_MAIN_THREAD();
  prepareAnswersForSending();
  std::weak_ptr<QChallengeViewController> weak = std::static_pointer_cast<QChallengeViewController>(selfPointer());
  auto completion = [weak](const std::optional<platform::Error> &error,
                           const std::shared_ptr<QChallengeInfo> &challenge, bool acceptNewTerms,
                           const std::optional<nlohmann::json> &tncEntryInfo) {
    // Comes before the check for the screen, so the spinner goes even when the user has left
    // meanwhile. An error is then still reported through the session, while a success without its
    // screen has no further effect.
    QLoadingViewController::sharedInstance()->hideSpinner();
    if (auto self = weak.lock()) {
      self->challengeAnswered(error, challenge, acceptNewTerms, tncEntryInfo);
    } else if (error) {
      QSessionController::sharedInstance()->handleError(error);
    }
  };
  auto signIn = QSignInManager::sharedInstance();
  // A reset takes the plain verification even when the token flow is on; only a sign-in asks for a
  // token with its answers.
  if (QSessionController::sharedInstance()->oAuthFlowEnabled() && !otpFlow_) {
    signIn->createAccessTokenForGrantTypeChallengeWithInfo(challengeInfo_, a1_, a2_, completion);
  } else {
    signIn->verifyChallengerAnswer(challengeInfo_, a1_, a2_, completion);
  }
  sendZNTButtonClick(kStep);
}

void QChallengeViewController::challengeAnswered(const std::optional<platform::Error> &error,
                                                 const std::shared_ptr<QChallengeInfo> &challenge, bool acceptNewTerms,
                                                 const std::optional<nlohmann::json> &tncEntryInfo) {
  // Popping or cancelling can release the last other pointer to this screen while the method is
  // still running.
  auto keep = selfPointer();
  if (error) {
    handleError(error);
    // A locked account cannot be helped by another try, so the screen is left: back one step if
    // there is one, else the checkout ends. After other errors the screen and its answers stay for
    // a correction.
    if (error->code() == kQErrorAccountLocked) {
      if (stackCount() > 1) {
        navigationController()->popViewControllerAnimated(true);
      } else {
        QSessionController::sharedInstance()->cancelCheckout();
      }
    }
    return;
  }
  // The answers did their work: nothing of them stays on the screen.
  wipeAnswers();
  // A further challenge goes before the terms: both flags below are ignored until the identity is
  // confirmed.
  if (challenge) {
    replaceWithFurtherChallenge(challenge);
    return;
  }
  // A session is started here only for a plain sign-in, neither in the token flow nor in a reset.
  // It happens before the next screen is pushed, on the terms path as well.
  const bool startSession = !QSessionController::sharedInstance()->oAuthFlowEnabled() && !otpFlow_;
  auto nav = navigationController();
  if (acceptNewTerms) {
    if (startSession) QTokenManager::sharedInstance()->startV2TokenSession(-1);
    // In a reset the terms screen is told to go on to the new-password screen, so accepting the
    // terms continues the reset.
    auto terms = std::make_shared<QUpdatedTCViewController>(tncEntryInfo);
    if (otpFlow_)
      terms->setNextController(
          std::make_shared<QOTPCreatePasswordViewController>(QOTPManager::sharedInstance()->userName()));
    if (nav) nav->pushViewController(terms, true);
    return;
  }
  if (startSession) QTokenManager::sharedInstance()->startV2TokenSession(-1);
  if (!otpFlow_) QuorAdTrackingManager::addCampaignEvent("LOGIN");
  const auto &next = nextController();
  // A next screen other than the review is shown directly. The review, or no next screen at all,
  // first needs the intent, which the last call creates.
  if (next && !std::dynamic_pointer_cast<QReviewAndContinueViewController>(next)) {
    if (nav) nav->pushViewController(next, true);
    return;
  }
  QStepupRoute::createIntentAndContinue(selfPointer(), next);
}

void QChallengeViewController::replaceWithFurtherChallenge(const std::shared_ptr<QChallengeInfo> &challenge) {
  // The service answered with new questions and not with an error, so the failed check is reported
  // to the user from here.
  handleError(QSignInManager::errorWithCode(kQErrorIdentityCheckFailed));
  auto replacement = std::make_shared<QChallengeViewController>();
  replacement->setChallengeInfo(challenge);
  replacement->setOtpFlow(otpFlow_);
  replacement->setRetry(true);
  if (otpFlow_) {
    replacement->setNextController(
        std::make_shared<QOTPCreatePasswordViewController>(QOTPManager::sharedInstance()->userName()));
  }
  std::weak_ptr<QChallengeViewController> weak = std::static_pointer_cast<QChallengeViewController>(selfPointer());
  // The closure owns the replacement, which nothing else holds yet, but holds this screen weakly.
  // If the user leaves during the delay, the replacement is simply dropped.
  platform::DispatchQueue::main().after(kReplacementDelay, [weak, replacement] {
    platform::DispatchQueue::main().async([weak, replacement] {
      auto self = weak.lock();
      if (!self) return;
      auto nav = self->navigationController();
      if (!nav) return;
      nav->pushViewController(replacement, true);
      // Read after the push, so that it contains the replacement. A stack of first, this, new
      // becomes first, new, and going back does not lead to the questions already answered.
      // Pushing first keeps the usual animation; the removal itself has none.
      auto stack = nav->viewControllers();
      auto at = std::find(stack.begin(), stack.end(), self);
      if (at != stack.end()) {
        stack.erase(at);
        nav->setViewControllers(stack, false);
      }
    });
  });
}

// ---------------------------------------------------------------- leaving

void QChallengeViewController::leftBarButtonAction() {
  if (otpFlow_) {
    QViewController::leftBarButtonAction();
    return;
  }
  auto nav = navigationController();
  if (!nav) return;
  // If the user came through the options screen, Cancel returns there so another way can be
  // picked. Otherwise the user is logged out, but only with another screen in the stack; alone,
  // this screen ignores the button.
  for (const auto &screen : nav->viewControllers()) {
    if (std::dynamic_pointer_cast<QStepupOptionsViewController>(screen)) {
      nav->popToViewController(screen, true);
      return;
    }
  }
  if (stackCount() >= 2) QSessionController::sharedInstance()->logoutAndGoToSignIn();
}

void QChallengeViewController::cancel() { leftBarButtonAction(); }

void QChallengeViewController::alertViewClickedButtonAtIndex(platform::AlertView &alertView, long buttonIndex) {
  // Cancelling the checkout may release this screen, and the alert is still compared and dismissed
  // afterwards.
  auto keep = selfPointer();
  if (alertView.tag() == kCancelConfirmationAlertTag && buttonIndex == 1) {
    sendZNTAbondonment();
    QSessionController::sharedInstance()->cancelCheckout();
  }
  // Compares addresses, so only the shared alert is dismissed through this path.
  if (&alertView == sharedAlertView().get()) dismissSharedAlertView();
}

void QChallengeViewController::wipeAnswers() {
  // The fields live on in their cells, so their visible text must be emptied as well as the
  // recorded answers.
  for (const auto &input : typeInTextFields_) {
    if (input) input->setText("");
  }
  a1_.reset();
  a2_.reset();
  q1Answered_ = q2Answered_ = false;
  // The selections have to go together with the answers: cellForRow() would otherwise create the
  // answer again from a remaining selection.
  q1SelectedIndexPath_.reset();
  q2SelectedIndexPath_.reset();
}

}  // namespace quor
