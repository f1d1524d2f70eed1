#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/ui/IndexPath.h"
#include "ui/QGlobalFormTextField.h"
#include "ui/QViewController.h"

namespace quor::platform {
class TableView;
class TableViewCell;
}  // namespace quor::platform

namespace quor {

class QChallengeAnswer;
class QChallengeInfo;
class QChallengeQuestion;
class QGlobalCTAButton;

// The security questions of a step-up challenge: a question text and up to two
// sub-questions, answered by typing, by typing a month and year, or by picking
// an option. It checks the answers as they are typed, sends them (the challenge
// token grant in the token flow, else the answer check) and routes on the
// reply: a further challenge replaces the screen, new terms open the terms
// screen, and a pass leads to `nextController` or to the checkout intent and
// its screens.
//
// Entry points: the step-up options screen (`otpFlow` inside the password
// reset, with the new-password screen as `nextController`) and the express
// sign-in. The answers live only in the screen: they go to the service and are
// wiped once the screen is left.
class QChallengeViewController : public QViewController, public QGlobalFormTextFieldProtocol {
 public:
  static constexpr const char *kStep = "challenge_question";
  static constexpr std::int64_t kSingleFieldTag = 11111;
  static constexpr std::int64_t kFirstFieldTag = 22222;
  static constexpr std::int64_t kSecondFieldTag = 33333;
  static constexpr std::int64_t kLabelLineTag = 999;
  static constexpr std::int64_t kOptionLineTag = 989;
  static constexpr std::size_t kSingleFieldLimit = 100;
  static constexpr std::size_t kFieldLimit = 16;
  static constexpr double kTypingDelay = 0.05;
  static constexpr double kReplacementDelay = 0.1;
  static constexpr double kOptionRowHeight = 49;

  QChallengeViewController();
  ~QChallengeViewController() override;
  std::string className() const override { return "QChallengeViewController"; }

  // --- life cycle
  void bindLayout(platform::LayoutBinder &binder) override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void setupLocalizationOnView() override;
  std::optional<std::string> accessibilityScreenName() override;
  std::optional<bool> navigationBarShowBackImage(QCustomNavBar &bar, platform::BarButtonItem *item) override;
  bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer &recognizer,
                                           const platform::Touch &touch) override;

  // --- the page
  void populateView();
  double predictTableViewHeight() const;
  void enableContinueButtonIfApplicable();
  bool challengeHasSubQuestions() const;
  void activateKeyboardDisplayIfApplicable();

  // --- answers
  void handleTextFieldAndContinueButton(QGlobalFormTextField &field);
  void updateViewForChangesInTextField(QGlobalFormTextField &field);
  void globalTextFieldDidBeginEditing(QGlobalFormTextField &field, platform::TextField &textField) override;
  void globalTextFieldDidEndEditing(QGlobalFormTextField &field, platform::TextField &textField) override;
  void globalTextFieldShouldClear(QGlobalFormTextField &field, platform::TextField &textField) override;
  bool globalTextFieldWithTextFieldShouldChangeCharactersInRange(QGlobalFormTextField &field,
                                                                 platform::TextField &textField,
                                                                 platform::TextRange range,
                                                                 const std::string &replacement) override;
  bool globalTextFieldShouldReturn(QGlobalFormTextField &field, platform::TextField &textField) override;
  // A "TYPE_IN" answer as sent: no characters but letters, digits and white
  // space, trimmed of blanks and tabs. Date answers "MM/YY" are sent as
  // "20YYMM".
  static std::string sanitizedTypeInAnswer(const std::string &answer);
  static std::string dateAnswer(const std::string &typed);

  // --- actions
  void globalButtonContinueAction();
  virtual void verifyChallengeAnswer();
  void leftBarButtonAction() override;
  void cancel();
  void alertViewClickedButtonAtIndex(platform::AlertView &alertView, long buttonIndex) override;

  // --- inputs and state
  const std::shared_ptr<QChallengeInfo> &challengeInfo() const { return challengeInfo_; }
  void setChallengeInfo(std::shared_ptr<QChallengeInfo> info) { challengeInfo_ = std::move(info); }
  bool otpFlow() const { return otpFlow_; }
  void setOtpFlow(bool otp) { otpFlow_ = otp; }
  bool retry() const { return retry_; }
  void setRetry(bool retry) { retry_ = retry; }
  bool areTheQuestionsTypeIn() const { return areTheQuestionsTypeIn_; }
  bool q1Answered() const { return q1Answered_; }
  bool q2Answered() const { return q2Answered_; }
  const std::shared_ptr<QChallengeAnswer> &a1() const { return a1_; }
  const std::shared_ptr<QChallengeAnswer> &a2() const { return a2_; }
  const std::vector<std::shared_ptr<platform::TextField>> &typeInTextFields() const { return typeInTextFields_; }
  const std::shared_ptr<QGlobalCTAButton> &globalContinueButton() const { return globalContinueButton_; }
  const std::shared_ptr<platform::TableView> &challengeQuestionsView() const { return challengeQuestionsView_; }

 protected:
  // Shows the busy overlay, ends editing and cleans the typed answers; what
  // verifyChallengeAnswer and the re-authorisation's send share.
  void prepareAnswersForSending();
  // Empties the answer fields and forgets the recorded answers.
  void wipeAnswers();

 private:
  class Table;
  friend class Table;
  enum class Layout { Single, TwoTextFields, Mixed };

  Layout layout() const;
  // The first and second sub-questions (null when the list is shorter).
  const QChallengeQuestion *q1() const;
  const QChallengeQuestion *q2() const;
  const QChallengeQuestion *questionOfSection(long section) const;
  static bool isChoice(const QChallengeQuestion &question);
  static bool isTextType(const QChallengeQuestion &question);
  // 1 for q1, 2 for q2, 0 for neither (matched by label).
  int questionNumber(const QChallengeQuestion &question) const;
  const QChallengeQuestion *questionForTag(std::int64_t tag) const;

  // Table answers.
  long numberOfSections() const;
  long numberOfRows(long section) const;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView &table, const platform::IndexPath &path);
  std::shared_ptr<platform::TableViewCell> answerCell(platform::TableView &table, const platform::IndexPath &path,
                                                      const QChallengeQuestion *question);
  void willDisplayCell(platform::TableViewCell &cell, const platform::IndexPath &path);
  double heightForRow(const platform::IndexPath &path) const;
  bool isLabelRow(const platform::IndexPath &path) const;
  void didSelectRow(platform::TableView &table, const platform::IndexPath &path);
  void addBottomLine(platform::TableViewCell &cell, std::int64_t tag);

  void challengeAnswered(const std::optional<platform::Error> &error, const std::shared_ptr<QChallengeInfo> &challenge,
                         bool acceptNewTerms, const std::optional<nlohmann::json> &tncEntryInfo);
  void replaceWithFurtherChallenge(const std::shared_ptr<QChallengeInfo> &challenge);

  std::shared_ptr<QChallengeInfo> challengeInfo_;
  bool otpFlow_ = false;
  bool retry_ = false;
  bool areTheQuestionsTypeIn_ = false;
  std::shared_ptr<QChallengeAnswer> a1_;
  std::shared_ptr<QChallengeAnswer> a2_;
  std::optional<platform::IndexPath> q1SelectedIndexPath_;
  std::optional<platform::IndexPath> q2SelectedIndexPath_;
  bool q1Answered_ = false;
  bool q2Answered_ = false;
  std::vector<std::shared_ptr<platform::TextField>> typeInTextFields_;
  std::shared_ptr<Table> table_;
  std::shared_ptr<platform::TableView> challengeQuestionsView_;
  std::shared_ptr<QGlobalCTAButton> globalContinueButton_;
  std::shared_ptr<QFooterView> legalFooter_;
};

}  // namespace quor
