#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/http/SessionManager.h"

namespace quor {

// ---- Journal keys and values
inline constexpr const char* ZNT_ORIGIN_KEY = "O";
inline constexpr const char* ZNT_TARGET_KEY = "T";
inline constexpr const char* ZNT_REQUEST_TYPE_KEY = "RTY";
inline constexpr const char* ZNT_TIMESTAMP_KEY = "TS";
inline constexpr const char* ZNT_COMPONENT_NAME_KEY = "CO";
inline constexpr const char* ZNT_VERSION_KEY = "VERSION";
inline constexpr const char* ZNT_LOG_LEVEL_KEY = "LL";
inline constexpr const char* ZNT_API_KEY = "APIKEY";
inline constexpr const char* ZNT_XCL_KEY = "XCL";
inline constexpr const char* ZNT_COMPONENT_NAME_VALUE = "logging";
inline constexpr const char* ZNT_LOG_LEVEL_VALUE = "INFO";
inline constexpr const char* ZNT_REQUEST_TYPE_VALUE = "OUT";
inline constexpr const char* ZNT_TARGET_VALUE = "T";
inline constexpr const char* ZNT_ENDPOINT = "/logging/logEvent";

// ---- Event keys
inline constexpr const char* ZNT_EVENT_KEY = "E";
inline constexpr const char* ZNT_EVENT_ACTION_KEY = "ACTION";
inline constexpr const char* ZNT_EVENT_STEP_KEY = "STEP";
inline constexpr const char* ZNT_EVENT_TYPE_KEY = "TYPE";
inline constexpr const char* ZNT_EVENT_USER_STATUS_KEY = "USER_STATUS";

// ---- Event names
inline constexpr const char* ZNT_EVENT_NAME_SCREEN_LOAD_VALUE = "screen_load";
inline constexpr const char* ZNT_EVENT_NAME_BUTTON_LOAD_VALUE = "button_load";
inline constexpr const char* ZNT_EVENT_NAME_BUTTON_CLICK_VALUE = "button_click";
inline constexpr const char* ZNT_EVENT_NAME_LINK_CLICK_VALUE = "link_click";
inline constexpr const char* ZNT_EVENT_NAME_FLOW_ABANDON_VALUE = "flow_abandoned";
inline constexpr const char* ZNT_EVENT_NAME_LB_LOAD_VALUE = "lb_load";
inline constexpr const char* ZNT_EVENT_NAME_DISPLAY_NAME_VALUE = "display_message";
inline constexpr const char* ZNT_EVENT_NAME_BACKEND_API_VALUE = "backend_api_responded";

// ---- Action names
inline constexpr const char* ZNT_ACTION_NAME_LOAD_VALUE = "load";
inline constexpr const char* ZNT_ACTION_NAME_CLICK_VALUE = "click";
inline constexpr const char* ZNT_ACTION_NAME_DISPLAY_MESSAGE_VALUE = "display_message";
inline constexpr const char* ZNT_ACTION_NAME_FLOW_ABANDON_VALUE = "flow_abandoned";

// ---- Types
inline constexpr const char* ZNT_SCREEN_VALUE = "screen";
inline constexpr const char* ZNT_REGULAR_CHECKOUT_BUTTON_TYPE_VALUE = "static_checkout";
inline constexpr const char* ZNT_DYNAMIC_CHECKOUT_BUTTON_TYPE_VALUE = "dynamic_checkout";
inline constexpr const char* ZNT_EXPRESS_CHECKOUT_BUTTON_TYPE_VALUE = "express_xo";
inline constexpr const char* ZNT_BUTTON_WITH_A_SCREEN_TYPE_VALUE = "screen";
inline constexpr const char* ZNT_CLICK_TYPE_BACK_LINK_VALUE = "back_link";
inline constexpr const char* ZNT_CLICK_TYPE_REDIRECT_TO_OTHER_FLOW_VALUE = "redirect";
inline constexpr const char* ZNT_CLICK_TYPE_DYNAMIC_CHECKOUT_BUTTON_VALUE = "dynamic_checkout";
inline constexpr const char* ZNT_CLICK_TYPE_BUTTON_WITH_A_SCREEN_VALUE = "screen";
inline constexpr const char* ZNT_DISPLAY_MESSAGE_TYPE_ERROR_MESSAGE_VALUE = "error_message";
inline constexpr const char* ZNT_DISPLAY_MESSAGE_TYPE_SUCCESS_MESSAGE_VALUE = "success_message";
inline constexpr const char* ZNT_SCREEN_LOAD_TYPE_VALUE = "Mobilesdk";

// ---- Remember-me status
inline constexpr const char* ZNT_STATUS_REMEMBER_ME_ON_VALUE = "remember_me_on_";
inline constexpr const char* ZNT_STATUS_REMEMBER_ME_OFF_VALUE = "remember_me_off";

// ---- Further keys
inline constexpr const char* ZNT_CODE_KEY = "CODE";
inline constexpr const char* ZNT_MESSAGE_KEY = "MESSGAE";
inline constexpr const char* ZNT_API_RESPONDED_EVENT_KEY = "EVENT";
inline constexpr const char* ZNT_API_RESPONDED_UI_EVENT_KEY = "UI_EVENT";
inline constexpr const char* ZNT_API_RESPONDED_STEP_KEY = "UI_STEP";
inline constexpr const char* ZNT_API_RESPONDED_TIMESTAMP_KEY = "UI_TIMESTAMP";
inline constexpr const char* ZNT_GUID_KEY = "GUID";
inline constexpr const char* ZNT_BID_KEY = "BID";
inline constexpr const char* ZNT_FLOW_KEY = "FLOW";
inline constexpr const char* ZNT_CHANNEL_KEY = "CHANNEL";
inline constexpr const char* ZNT_PARTNER_EXTERNAL_ID_KEY = "PARTNER_EXTERNAL_ID";
inline constexpr const char* ZNT_PARTNER_NAME_KEY = "PARTNER_NAME";
inline constexpr const char* ZNT_TYPE_KEY = "TY";
inline constexpr const char* ZNT_START_TIME = "STIME";
inline constexpr const char* ZNT_END_TIME_KEY = "ETIME";
inline constexpr const char* ZNT_LOAD_TIME_KEY = "LOADTIME";
inline constexpr const char* ZNT_STATUS_KEY = "S";
inline constexpr const char* ZNT_ATTRIBUTE_MESSAGE_KEY = "M";
inline constexpr const char* ZNT_EXCEPTION_KEY = "X";
inline constexpr const char* ZNT_OTHER_KEY = "OT";
inline constexpr const char* ZNT_URI_KEY = "U";
inline constexpr const char* ZNT_CONTEXT_KEY = "CONTEXT";

// ---- Step values
inline constexpr const char* ZNT_STEP_SIGNIN_VALUE = "sign_in";
inline constexpr const char* ZNT_STEP_SIGNUP_VALUE = "sign_up";
inline constexpr const char* ZNT_STEP_NEW_USER_VALUE = "new_user_screen";
inline constexpr const char* ZNT_STEP_ADD_CARD_VALUE = "add_card";
inline constexpr const char* ZNT_STEP_EDIT_CARD_VALUE = "edit_card";
inline constexpr const char* ZNT_STEP_DELETE_CARD_VALUE = "delete_card";
inline constexpr const char* ZNT_STEP_ADD_ADDRESS_VALUE = "add_address";
inline constexpr const char* ZNT_STEP_EDIT_ADDRESS_VALUE = "edit_address";
inline constexpr const char* ZNT_STEP_FORGOT_PASSWORD_VALUE = "forgot_password";
inline constexpr const char* ZNT_STEP_ADDRESS_VERIFICATION_VALUE = "address_verification";
inline constexpr const char* ZNT_STEP_OTP_VERIFICATION_VALUE = "otp_verification";
inline constexpr const char* ZNT_STEP_OTP_PASSWORD_VERIFICATION_VALUE = "otp_password_verification";
inline constexpr const char* ZNT_STEP_THREE_DS_STEP_UP_VALUE = "threeDS_step_up";
inline constexpr const char* ZNT_STEP_REVIEW_CONTINUE_VALUE = "review_continue";
inline constexpr const char* ZNT_STEP_MERCHANT_SCREEN_VALUE = "merchant_screen";
inline constexpr const char* ZNT_STEP_UPDATE_T_N_C_VALUE = "update_t_n_c";
inline constexpr const char* ZNT_STEP_RETURN_TO_SIGNIN_VALUE = "return_to_sign_in";
inline constexpr const char* ZNT_STEP_OTP_CODE_EXPIRED = "otp_code_expired";
inline constexpr const char* ZNT_STEP_CHALLENGE_VALUE = "challenge_question";
inline constexpr const char* ZNT_STEP_DEVICE_LOCK = "device_lock";
inline constexpr const char* ZNT_STEP_ADD_ADDRESS_SUCCESS = "add_address_successful";
inline constexpr const char* ZNT_STEP_ADD_CARD_SUCCESS = "add_card_successful";
inline constexpr const char* ZNT_STEP_DELETE_ADDRESS_SUCCESS = "delete_address_successful";
inline constexpr const char* ZNT_STEP_DELETE_CARD_SUCCESS = "delete_card_successful";
inline constexpr const char* ZNT_CLICK_STEP_NOT_YOU_VALUE = "not_you";

// A step the screen does not name.
inline constexpr const char* NOT_APPLICABLE = "N/A";

// The event log: screens and buttons hand it small records, it adds the journal fields and the
// merchant's identifiers and posts them to the logging endpoint, fire and forget.
class ZNTLogger {
 public:
  using Record = std::map<std::string, std::string>;
  using SuccessBlock = platform::SessionManager::SuccessBlock;
  using FailureBlock = platform::SessionManager::FailureBlock;

  // The one entry point (main thread).
  static void sendZNTInfo(Record record);
  static void createJRNInfo(Record& record);
  static void createMerchantDetails(Record& record);
  // Queues the post on a background queue and returns at once.
  static void createZNTEventInfoWithSuccess(const Record& record, SuccessBlock success, FailureBlock failure);
  // Whole milliseconds since 1970 on the wall clock, rounded down.
  static std::uint64_t currentTime();

  // Tests watch the records as the callers hand them over (null to stop); while an observer is
  // set, records go to it instead of the network.
  static void setRecordObserverForTests(std::function<void(const Record&)> observer);
};

}  // namespace quor
