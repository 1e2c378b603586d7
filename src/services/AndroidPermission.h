/*
 * Wraps one platform permission string in a small value type, so callers pass a typed object
 * instead of bare text. AndroidPermissionManager reads the string back through the getter and
 * hands it to the Android side, singly or joined with commas. The constants are only declared
 * here, and each one that is used needs a definition in a source file. The lookup part pairs
 * constants with their names, so that text from a configuration can be turned into a permission.
 */
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

// Names one Android permission by the platform's permission string. The static constants are
// the platform's permissions, named like its own constants, in alphabetical order.
class AndroidPermission {
 public:
  // Explicit, so a plain string never turns into a permission silently. The text is moved into the
  // field as given, with no check of its spelling. Keep commas out of it: JoinPermissionValues
  // separates entries with commas, so one value containing a comma would read as two.
  explicit AndroidPermission(std::string value) : _permissionValue(std::move(value)) {}

  // Returns a reference into this object, valid only while the permission lives; copy the string
  // to keep it longer than a temporary AndroidPermission.
  const std::string& permissionValue() const { return _permissionValue; }

  // The class is still incomplete here, so members of its own type can be declared but not defined
  // in the body. The constructor is not constexpr, so a constant may be built at run time, and a
  // global initialiser in another source file must not count on it being ready. A new constant
  // needs its definition and its entry in All() as well.
  static const AndroidPermission ACCESS_CHECKIN_PROPERTIES;
  // Location is granted by the user at run time on devices with runtime permissions, so check it
  // with CheckSelfPermission before use.
  static const AndroidPermission ACCESS_COARSE_LOCATION;
  static const AndroidPermission ACCESS_FINE_LOCATION;
  static const AndroidPermission ACCESS_LOCATION_EXTRA_COMMANDS;
  static const AndroidPermission ACCESS_NETWORK_STATE;
  static const AndroidPermission ACCESS_NOTIFICATION_POLICY;
  static const AndroidPermission ACCESS_WIFI_STATE;
  static const AndroidPermission ACCOUNT_MANAGER;
  // The platform's string for this one starts with "com.android.voicemail.permission.", not
  // "android.permission.", so a value cannot be derived by putting one fixed prefix before the
  // constant's name.
  static const AndroidPermission ADD_VOICEMAIL;
  static const AndroidPermission BATTERY_STATS;
  // An app's accessibility service demands this permission of whoever binds to it, so that only
  // the system can; it is not one to pass to RequestPermissions.
  static const AndroidPermission BIND_ACCESSIBILITY_SERVICE;
  static const AndroidPermission BIND_APPWIDGET;
  static const AndroidPermission BIND_CARRIER_MESSAGING_SERVICE;
  static const AndroidPermission BIND_CARRIER_SERVICES;
  static const AndroidPermission BIND_CHOOSER_TARGET_SERVICE;
  static const AndroidPermission BIND_CONDITION_PROVIDER_SERVICE;
  static const AndroidPermission BIND_DEVICE_ADMIN;
  static const AndroidPermission BIND_DREAM_SERVICE;
  static const AndroidPermission BIND_INCALL_SERVICE;
  static const AndroidPermission BIND_INPUT_METHOD;
  static const AndroidPermission BIND_MIDI_DEVICE_SERVICE;
  static const AndroidPermission BIND_NFC_SERVICE;
  static const AndroidPermission BIND_NOTIFICATION_LISTENER_SERVICE;
  static const AndroidPermission BIND_PRINT_SERVICE;
  static const AndroidPermission BIND_QUICK_SETTINGS_TILE;
  static const AndroidPermission BIND_REMOTEVIEWS;
  static const AndroidPermission BIND_SCREENING_SERVICE;
  static const AndroidPermission BIND_TELECOM_CONNECTION_SERVICE;
  static const AndroidPermission BIND_TEXT_SERVICE;
  static const AndroidPermission BIND_TV_INPUT;
  static const AndroidPermission BIND_VOICE_INTERACTION;
  static const AndroidPermission BIND_VPN_SERVICE;
  static const AndroidPermission BIND_VR_LISTENER_SERVICE;
  static const AndroidPermission BIND_WALLPAPER;
  static const AndroidPermission BLUETOOTH;
  static const AndroidPermission BLUETOOTH_ADMIN;
  static const AndroidPermission BLUETOOTH_PRIVILEGED;
  static const AndroidPermission BODY_SENSORS;
  static const AndroidPermission BROADCAST_PACKAGE_REMOVED;
  static const AndroidPermission BROADCAST_SMS;
  static const AndroidPermission BROADCAST_STICKY;
  static const AndroidPermission BROADCAST_WAP_PUSH;
  static const AndroidPermission CALL_PHONE;
  static const AndroidPermission CALL_PRIVILEGED;
  static const AndroidPermission CAMERA;
  static const AndroidPermission CAPTURE_AUDIO_OUTPUT;
  static const AndroidPermission CAPTURE_SECURE_VIDEO_OUTPUT;
  static const AndroidPermission CAPTURE_VIDEO_OUTPUT;
  static const AndroidPermission CHANGE_COMPONENT_ENABLED_STATE;
  static const AndroidPermission CHANGE_CONFIGURATION;
  static const AndroidPermission CHANGE_NETWORK_STATE;
  static const AndroidPermission CHANGE_WIFI_MULTICAST_STATE;
  static const AndroidPermission CHANGE_WIFI_STATE;
  static const AndroidPermission CLEAR_APP_CACHE;
  static const AndroidPermission CONTROL_LOCATION_UPDATES;
  static const AndroidPermission DELETE_CACHE_FILES;
  static const AndroidPermission DELETE_PACKAGES;
  static const AndroidPermission DIAGNOSTIC;
  static const AndroidPermission DISABLE_KEYGUARD;
  static const AndroidPermission DUMP;
  static const AndroidPermission EXPAND_STATUS_BAR;
  static const AndroidPermission FACTORY_TEST;
  static const AndroidPermission GET_ACCOUNTS;
  static const AndroidPermission GET_ACCOUNTS_PRIVILEGED;
  static const AndroidPermission GET_PACKAGE_SIZE;
  static const AndroidPermission GET_TASKS;
  static const AndroidPermission GLOBAL_SEARCH;
  static const AndroidPermission INSTALL_LOCATION_PROVIDER;
  static const AndroidPermission INSTALL_PACKAGES;
  static const AndroidPermission INSTALL_SHORTCUT;
  // Android grants this at installation when the manifest declares it, without a dialog.
  static const AndroidPermission INTERNET;
  static const AndroidPermission KILL_BACKGROUND_PROCESSES;
  static const AndroidPermission LOCATION_HARDWARE;
  static const AndroidPermission MANAGE_DOCUMENTS;
  static const AndroidPermission MASTER_CLEAR;
  static const AndroidPermission MEDIA_CONTENT_CONTROL;
  static const AndroidPermission MODIFY_AUDIO_SETTINGS;
  static const AndroidPermission MODIFY_PHONE_STATE;
  static const AndroidPermission MOUNT_FORMAT_FILESYSTEMS;
  static const AndroidPermission MOUNT_UNMOUNT_FILESYSTEMS;
  static const AndroidPermission NFC;
  static const AndroidPermission PACKAGE_USAGE_STATS;
  static const AndroidPermission PERSISTENT_ACTIVITY;
  static const AndroidPermission PROCESS_OUTGOING_CALLS;
  static const AndroidPermission READ_CALENDAR;
  static const AndroidPermission READ_CALL_LOG;
  static const AndroidPermission READ_CONTACTS;
  static const AndroidPermission READ_EXTERNAL_STORAGE;
  static const AndroidPermission READ_FRAME_BUFFER;
  static const AndroidPermission READ_INPUT_STATE;
  static const AndroidPermission READ_LOGS;
  static const AndroidPermission READ_PHONE_STATE;
  static const AndroidPermission READ_SMS;
  static const AndroidPermission READ_SYNC_SETTINGS;
  static const AndroidPermission READ_SYNC_STATS;
  static const AndroidPermission READ_VOICEMAIL;
  static const AndroidPermission REBOOT;
  static const AndroidPermission RECEIVE_BOOT_COMPLETED;
  static const AndroidPermission RECEIVE_MMS;
  static const AndroidPermission RECEIVE_SMS;
  static const AndroidPermission RECEIVE_WAP_PUSH;
  static const AndroidPermission RECORD_AUDIO;
  static const AndroidPermission REORDER_TASKS;
  static const AndroidPermission REQUEST_IGNORE_BATTERY_OPTIMIZATIONS;
  static const AndroidPermission REQUEST_INSTALL_PACKAGES;
  static const AndroidPermission RESTART_PACKAGES;
  static const AndroidPermission SEND_RESPOND_VIA_MESSAGE;
  static const AndroidPermission SEND_SMS;
  static const AndroidPermission SET_ALARM;
  static const AndroidPermission SET_ALWAYS_FINISH;
  static const AndroidPermission SET_ANIMATION_SCALE;
  static const AndroidPermission SET_DEBUG_APP;
  static const AndroidPermission SET_PREFERRED_APPLICATIONS;
  static const AndroidPermission SET_PROCESS_LIMIT;
  static const AndroidPermission SET_TIME;
  static const AndroidPermission SET_TIME_ZONE;
  static const AndroidPermission SET_WALLPAPER;
  static const AndroidPermission SET_WALLPAPER_HINTS;
  static const AndroidPermission SIGNAL_PERSISTENT_PROCESSES;
  static const AndroidPermission STATUS_BAR;
  // Android has the user allow this on a settings page, not in the runtime permission dialog.
  static const AndroidPermission SYSTEM_ALERT_WINDOW;
  static const AndroidPermission TRANSMIT_IR;
  static const AndroidPermission UNINSTALL_SHORTCUT;
  static const AndroidPermission UPDATE_DEVICE_STATS;
  static const AndroidPermission USE_FINGERPRINT;
  static const AndroidPermission USE_SIP;
  static const AndroidPermission VIBRATE;
  static const AndroidPermission WAKE_LOCK;
  static const AndroidPermission WRITE_APN_SETTINGS;
  static const AndroidPermission WRITE_CALENDAR;
  static const AndroidPermission WRITE_CALL_LOG;
  static const AndroidPermission WRITE_CONTACTS;
  static const AndroidPermission WRITE_EXTERNAL_STORAGE;
  static const AndroidPermission WRITE_GSERVICES;
  static const AndroidPermission WRITE_SECURE_SETTINGS;
  static const AndroidPermission WRITE_SETTINGS;
  static const AndroidPermission WRITE_SYNC_SETTINGS;
  static const AndroidPermission WRITE_VOICEMAIL;

  // A constant with its name, for lookups by name (configuration, tools).
  struct Named {
    // Holds the constant's identifier, not the platform string: "RECORD_AUDIO" here, against
    // "android.permission.RECORD_AUDIO" on the platform. The view does not own its characters, so
    // they must outlive the entry, as a string literal does.
    std::string_view name;
    // Points at the constant without owning it, so it must not be deleted. Another
    // AndroidPermission built from the same string has a different address; compare
    // permissionValue(), not pointers, to tell whether two permissions are equal.
    const AndroidPermission* permission;
  };
  // Every constant above, in the same alphabetical order.
  static std::span<const Named> All();
  // The constant called `name` ("RECORD_AUDIO"); null when there is none.
  static const AndroidPermission* FindByName(std::string_view name);

 private:
  // Set by the constructor and without a setter, but not const, so that permissions stay
  // assignable and can be moved cheaply in containers.
  std::string _permissionValue;
};
