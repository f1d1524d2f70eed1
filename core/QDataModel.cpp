/*
 * Keeps one session record per process, made on demand and dropped by a reset, after which the
 * next request for it starts with fresh values. Code still holding the old pointer keeps the old
 * record alive.
 */
#include "core/QDataModel.h"

#include <cstdio>
#include <mutex>
#include <random>

#include "platform/base/Device.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/ResetRegistry.h"
#include "services/QARMSessionManager.h"
#include "services/QEndpointConstants.h"

namespace quor {

namespace {
std::mutex classLock;
std::shared_ptr<QDataModel> shared;

std::string uuid() {
  // One engine per thread, so drawing bytes needs no lock.
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  unsigned char b[16];
  for (auto& x : b) x = static_cast<unsigned char>(engine());
  // Sets the version 4 and variant bits of a random UUID: 0xAB becomes 0x4B here, and 0xFF becomes
  // 0xBF in byte 8.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  // 32 hex digits, 4 hyphens and the closing zero.
  char out[37];
  std::snprintf(out, sizeof out, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return out;
}
}  // namespace

std::shared_ptr<QDataModel> QDataModel::sharedInstance() {
  static std::once_flag hook;
  std::call_once(hook, [] { platform::registerResetHook("QDataModel", [] { QDataModel::selfDestruct(); }); });
  std::lock_guard lock(classLock);
  if (!shared) shared = std::shared_ptr<QDataModel>(new QDataModel());
  return shared;
}

void QDataModel::selfDestruct() {
  std::lock_guard lock(classLock);
  shared.reset();
}

void QDataModel::setQuorServer(std::int32_t value) {
  QARMSessionManager::sharedInstance();
  quorServer_ = value;
  platform::NotificationCenter::defaultCenter().post(kEnvironmentChanged);
}

std::optional<std::string> QDataModel::createCorrelationIdforaDevice() {
  // Without a vendor identifier nothing is stored, so a later call tries again.
  if (!xCorrelationID_) {
    const auto& device = platform::Device::current();
    if (!device.vendorIdentifier.empty()) {
      xCorrelationID_ = uuid() + "_" + device.vendorIdentifier + "_" + (platform::Device::isPad() ? "TAB" : "MBL");
    }
  }
  return xCorrelationID_;
}

}  // namespace quor
