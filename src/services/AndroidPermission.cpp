/*
 * Defines the Android permission strings the program can name, as constants of AndroidPermission,
 * and a sorted table that finds one of them from its short name. A constant such as CAMERA holds
 * the full string the platform expects, "android.permission.CAMERA", while the table pairs the
 * text "CAMERA" with the address of that constant. FindByName searches the table by halving and
 * All hands out the same table for iteration, so both work on the same records. Adding a
 * permission here means keeping three things in step: the constant, its table row and the table's
 * size. Nothing here talks to Android; checking and requesting belong to AndroidPermissionManager.
 */
#include "services/AndroidPermission.h"

#include <algorithm>
#include <array>

// The text in braces is the identifier Android itself compares, so it must match the platform's
// spelling exactly, including case. The compiler can't check it: with a typo the code still
// builds, and Android treats the unknown string as a permission the app doesn't hold. The
// constant's own name is a separate matter, used by C++ code and, as text, by the lookup table
// further down.
const AndroidPermission AndroidPermission::ACCESS_CHECKIN_PROPERTIES{
    "android.permission.ACCESS_CHECKIN_PROPERTIES"};
// Coarse and fine location are two separate permissions with separate strings, so a check of one
// says nothing about the constant passed for the other. Both belong to the group Android asks the
// user about at run time, which makes them candidates for RequestPermissions rather than for a
// manifest entry alone.
const AndroidPermission AndroidPermission::ACCESS_COARSE_LOCATION{
    "android.permission.ACCESS_COARSE_LOCATION"};
const AndroidPermission AndroidPermission::ACCESS_FINE_LOCATION{
    "android.permission.ACCESS_FINE_LOCATION"};
const AndroidPermission AndroidPermission::ACCESS_LOCATION_EXTRA_COMMANDS{
    "android.permission.ACCESS_LOCATION_EXTRA_COMMANDS"};
// Network state, like INTERNET and VIBRATE, is a permission Android grants at installation when
// the manifest declares it. Requesting such a permission at run time shows the user no dialog, so
// these constants are useful for checks rather than for questions.
const AndroidPermission AndroidPermission::ACCESS_NETWORK_STATE{
    "android.permission.ACCESS_NETWORK_STATE"};
const AndroidPermission AndroidPermission::ACCESS_NOTIFICATION_POLICY{
    "android.permission.ACCESS_NOTIFICATION_POLICY"};
const AndroidPermission AndroidPermission::ACCESS_WIFI_STATE{
    "android.permission.ACCESS_WIFI_STATE"};
const AndroidPermission AndroidPermission::ACCOUNT_MANAGER{"android.permission.ACCOUNT_MANAGER"};
// The voicemail permissions don't use the usual "android.permission." prefix: theirs is
// "com.android.voicemail.permission.". Six constants differ in this way: three for voicemail, two
// for launcher shortcuts and one for the alarm. For this reason the full string can't be built by
// putting a fixed prefix before the short name; "android.permission.ADD_VOICEMAIL" would name a
// permission the platform doesn't know. Code that has a short name should go through FindByName
// and take the string from the constant.
const AndroidPermission AndroidPermission::ADD_VOICEMAIL{
    "com.android.voicemail.permission.ADD_VOICEMAIL"};
const AndroidPermission AndroidPermission::BATTERY_STATS{"android.permission.BATTERY_STATS"};
// The BIND_ permissions work the other way round from CAMERA or READ_CONTACTS. An app names one in
// the manifest on a service or receiver it offers, so that the system alone can bind to it; it
// isn't something the user grants to the app in a dialog. Passing one of these to a run-time
// request therefore won't bring up a question.
const AndroidPermission AndroidPermission::BIND_ACCESSIBILITY_SERVICE{
    "android.permission.BIND_ACCESSIBILITY_SERVICE"};
const AndroidPermission AndroidPermission::BIND_APPWIDGET{"android.permission.BIND_APPWIDGET"};
const AndroidPermission AndroidPermission::BIND_CARRIER_MESSAGING_SERVICE{
    "android.permission.BIND_CARRIER_MESSAGING_SERVICE"};
const AndroidPermission AndroidPermission::BIND_CARRIER_SERVICES{
    "android.permission.BIND_CARRIER_SERVICES"};
const AndroidPermission AndroidPermission::BIND_CHOOSER_TARGET_SERVICE{
    "android.permission.BIND_CHOOSER_TARGET_SERVICE"};
const AndroidPermission AndroidPermission::BIND_CONDITION_PROVIDER_SERVICE{
    "android.permission.BIND_CONDITION_PROVIDER_SERVICE"};
const AndroidPermission AndroidPermission::BIND_DEVICE_ADMIN{
    "android.permission.BIND_DEVICE_ADMIN"};
const AndroidPermission AndroidPermission::BIND_DREAM_SERVICE{
    "android.permission.BIND_DREAM_SERVICE"};
const AndroidPermission AndroidPermission::BIND_INCALL_SERVICE{
    "android.permission.BIND_INCALL_SERVICE"};
const AndroidPermission AndroidPermission::BIND_INPUT_METHOD{
    "android.permission.BIND_INPUT_METHOD"};
const AndroidPermission AndroidPermission::BIND_MIDI_DEVICE_SERVICE{
    "android.permission.BIND_MIDI_DEVICE_SERVICE"};
const AndroidPermission AndroidPermission::BIND_NFC_SERVICE{"android.permission.BIND_NFC_SERVICE"};
const AndroidPermission AndroidPermission::BIND_NOTIFICATION_LISTENER_SERVICE{
    "android.permission.BIND_NOTIFICATION_LISTENER_SERVICE"};
const AndroidPermission AndroidPermission::BIND_PRINT_SERVICE{
    "android.permission.BIND_PRINT_SERVICE"};
const AndroidPermission AndroidPermission::BIND_QUICK_SETTINGS_TILE{
    "android.permission.BIND_QUICK_SETTINGS_TILE"};
const AndroidPermission AndroidPermission::BIND_REMOTEVIEWS{"android.permission.BIND_REMOTEVIEWS"};
const AndroidPermission AndroidPermission::BIND_SCREENING_SERVICE{
    "android.permission.BIND_SCREENING_SERVICE"};
const AndroidPermission AndroidPermission::BIND_TELECOM_CONNECTION_SERVICE{
    "android.permission.BIND_TELECOM_CONNECTION_SERVICE"};
const AndroidPermission AndroidPermission::BIND_TEXT_SERVICE{
    "android.permission.BIND_TEXT_SERVICE"};
const AndroidPermission AndroidPermission::BIND_TV_INPUT{"android.permission.BIND_TV_INPUT"};
const AndroidPermission AndroidPermission::BIND_VOICE_INTERACTION{
    "android.permission.BIND_VOICE_INTERACTION"};
const AndroidPermission AndroidPermission::BIND_VPN_SERVICE{"android.permission.BIND_VPN_SERVICE"};
const AndroidPermission AndroidPermission::BIND_VR_LISTENER_SERVICE{
    "android.permission.BIND_VR_LISTENER_SERVICE"};
const AndroidPermission AndroidPermission::BIND_WALLPAPER{"android.permission.BIND_WALLPAPER"};
// This name is also the beginning of the two that follow. The lookup compares whole names, so
// "BLUETOOTH" finds this constant and not BLUETOOTH_ADMIN. In the table the shorter name has to
// come first, because a string sorts before a longer one that starts with it. The same holds for
// GET_ACCOUNTS, SET_TIME and SET_WALLPAPER, which are likewise followed by longer names built on
// them.
const AndroidPermission AndroidPermission::BLUETOOTH{"android.permission.BLUETOOTH"};
const AndroidPermission AndroidPermission::BLUETOOTH_ADMIN{"android.permission.BLUETOOTH_ADMIN"};
const AndroidPermission AndroidPermission::BLUETOOTH_PRIVILEGED{
    "android.permission.BLUETOOTH_PRIVILEGED"};
const AndroidPermission AndroidPermission::BODY_SENSORS{"android.permission.BODY_SENSORS"};
const AndroidPermission AndroidPermission::BROADCAST_PACKAGE_REMOVED{
    "android.permission.BROADCAST_PACKAGE_REMOVED"};
const AndroidPermission AndroidPermission::BROADCAST_SMS{"android.permission.BROADCAST_SMS"};
const AndroidPermission AndroidPermission::BROADCAST_STICKY{"android.permission.BROADCAST_STICKY"};
const AndroidPermission AndroidPermission::BROADCAST_WAP_PUSH{
    "android.permission.BROADCAST_WAP_PUSH"};
const AndroidPermission AndroidPermission::CALL_PHONE{"android.permission.CALL_PHONE"};
const AndroidPermission AndroidPermission::CALL_PRIVILEGED{"android.permission.CALL_PRIVILEGED"};
// A typical run-time permission: the app must declare it in its manifest and also get the user's
// consent while running. If the manifest entry is missing, Android refuses the request without
// showing a dialog, so adding a request in code for this constant isn't enough by itself.
const AndroidPermission AndroidPermission::CAMERA{"android.permission.CAMERA"};
const AndroidPermission AndroidPermission::CAPTURE_AUDIO_OUTPUT{
    "android.permission.CAPTURE_AUDIO_OUTPUT"};
const AndroidPermission AndroidPermission::CAPTURE_SECURE_VIDEO_OUTPUT{
    "android.permission.CAPTURE_SECURE_VIDEO_OUTPUT"};
const AndroidPermission AndroidPermission::CAPTURE_VIDEO_OUTPUT{
    "android.permission.CAPTURE_VIDEO_OUTPUT"};
const AndroidPermission AndroidPermission::CHANGE_COMPONENT_ENABLED_STATE{
    "android.permission.CHANGE_COMPONENT_ENABLED_STATE"};
const AndroidPermission AndroidPermission::CHANGE_CONFIGURATION{
    "android.permission.CHANGE_CONFIGURATION"};
const AndroidPermission AndroidPermission::CHANGE_NETWORK_STATE{
    "android.permission.CHANGE_NETWORK_STATE"};
const AndroidPermission AndroidPermission::CHANGE_WIFI_MULTICAST_STATE{
    "android.permission.CHANGE_WIFI_MULTICAST_STATE"};
const AndroidPermission AndroidPermission::CHANGE_WIFI_STATE{
    "android.permission.CHANGE_WIFI_STATE"};
const AndroidPermission AndroidPermission::CLEAR_APP_CACHE{"android.permission.CLEAR_APP_CACHE"};
const AndroidPermission AndroidPermission::CONTROL_LOCATION_UPDATES{
    "android.permission.CONTROL_LOCATION_UPDATES"};
const AndroidPermission AndroidPermission::DELETE_CACHE_FILES{
    "android.permission.DELETE_CACHE_FILES"};
const AndroidPermission AndroidPermission::DELETE_PACKAGES{"android.permission.DELETE_PACKAGES"};
const AndroidPermission AndroidPermission::DIAGNOSTIC{"android.permission.DIAGNOSTIC"};
const AndroidPermission AndroidPermission::DISABLE_KEYGUARD{"android.permission.DISABLE_KEYGUARD"};
const AndroidPermission AndroidPermission::DUMP{"android.permission.DUMP"};
const AndroidPermission AndroidPermission::EXPAND_STATUS_BAR{
    "android.permission.EXPAND_STATUS_BAR"};
const AndroidPermission AndroidPermission::FACTORY_TEST{"android.permission.FACTORY_TEST"};
const AndroidPermission AndroidPermission::GET_ACCOUNTS{"android.permission.GET_ACCOUNTS"};
const AndroidPermission AndroidPermission::GET_ACCOUNTS_PRIVILEGED{
    "android.permission.GET_ACCOUNTS_PRIVILEGED"};
const AndroidPermission AndroidPermission::GET_PACKAGE_SIZE{"android.permission.GET_PACKAGE_SIZE"};
const AndroidPermission AndroidPermission::GET_TASKS{"android.permission.GET_TASKS"};
const AndroidPermission AndroidPermission::GLOBAL_SEARCH{"android.permission.GLOBAL_SEARCH"};
const AndroidPermission AndroidPermission::INSTALL_LOCATION_PROVIDER{
    "android.permission.INSTALL_LOCATION_PROVIDER"};
const AndroidPermission AndroidPermission::INSTALL_PACKAGES{"android.permission.INSTALL_PACKAGES"};
// The second prefix that departs from the usual one, "com.android.launcher.permission.", shared
// with UNINSTALL_SHORTCUT. The short name used for lookup carries no trace of it:
// "INSTALL_SHORTCUT" sits in the table among the ordinary names and is sorted by those letters,
// not by the full string.
const AndroidPermission AndroidPermission::INSTALL_SHORTCUT{
    "com.android.launcher.permission.INSTALL_SHORTCUT"};
const AndroidPermission AndroidPermission::INTERNET{"android.permission.INTERNET"};
const AndroidPermission AndroidPermission::KILL_BACKGROUND_PROCESSES{
    "android.permission.KILL_BACKGROUND_PROCESSES"};
const AndroidPermission AndroidPermission::LOCATION_HARDWARE{
    "android.permission.LOCATION_HARDWARE"};
const AndroidPermission AndroidPermission::MANAGE_DOCUMENTS{"android.permission.MANAGE_DOCUMENTS"};
const AndroidPermission AndroidPermission::MASTER_CLEAR{"android.permission.MASTER_CLEAR"};
const AndroidPermission AndroidPermission::MEDIA_CONTENT_CONTROL{
    "android.permission.MEDIA_CONTENT_CONTROL"};
const AndroidPermission AndroidPermission::MODIFY_AUDIO_SETTINGS{
    "android.permission.MODIFY_AUDIO_SETTINGS"};
const AndroidPermission AndroidPermission::MODIFY_PHONE_STATE{
    "android.permission.MODIFY_PHONE_STATE"};
const AndroidPermission AndroidPermission::MOUNT_FORMAT_FILESYSTEMS{
    "android.permission.MOUNT_FORMAT_FILESYSTEMS"};
const AndroidPermission AndroidPermission::MOUNT_UNMOUNT_FILESYSTEMS{
    "android.permission.MOUNT_UNMOUNT_FILESYSTEMS"};
const AndroidPermission AndroidPermission::NFC{"android.permission.NFC"};
const AndroidPermission AndroidPermission::PACKAGE_USAGE_STATS{
    "android.permission.PACKAGE_USAGE_STATS"};
const AndroidPermission AndroidPermission::PERSISTENT_ACTIVITY{
    "android.permission.PERSISTENT_ACTIVITY"};
const AndroidPermission AndroidPermission::PROCESS_OUTGOING_CALLS{
    "android.permission.PROCESS_OUTGOING_CALLS"};
const AndroidPermission AndroidPermission::READ_CALENDAR{"android.permission.READ_CALENDAR"};
const AndroidPermission AndroidPermission::READ_CALL_LOG{"android.permission.READ_CALL_LOG"};
const AndroidPermission AndroidPermission::READ_CONTACTS{"android.permission.READ_CONTACTS"};
// Reading and writing external storage are two constants with two strings. JoinPermissionValues
// puts a comma between the strings of a request, so a request for both becomes
// "android.permission.READ_EXTERNAL_STORAGE,android.permission.WRITE_EXTERNAL_STORAGE". That form
// can be split again without doubt because no string defined here contains a comma; a new constant
// must keep to this.
const AndroidPermission AndroidPermission::READ_EXTERNAL_STORAGE{
    "android.permission.READ_EXTERNAL_STORAGE"};
const AndroidPermission AndroidPermission::READ_FRAME_BUFFER{
    "android.permission.READ_FRAME_BUFFER"};
const AndroidPermission AndroidPermission::READ_INPUT_STATE{"android.permission.READ_INPUT_STATE"};
const AndroidPermission AndroidPermission::READ_LOGS{"android.permission.READ_LOGS"};
const AndroidPermission AndroidPermission::READ_PHONE_STATE{"android.permission.READ_PHONE_STATE"};
const AndroidPermission AndroidPermission::READ_SMS{"android.permission.READ_SMS"};
const AndroidPermission AndroidPermission::READ_SYNC_SETTINGS{
    "android.permission.READ_SYNC_SETTINGS"};
const AndroidPermission AndroidPermission::READ_SYNC_STATS{"android.permission.READ_SYNC_STATS"};
// Takes the voicemail prefix, as ADD_VOICEMAIL and WRITE_VOICEMAIL do, although its neighbours
// READ_SMS and READ_SYNC_STATS use the ordinary one. Copying a neighbouring line as a pattern for
// a new voicemail constant would give the wrong string.
const AndroidPermission AndroidPermission::READ_VOICEMAIL{
    "com.android.voicemail.permission.READ_VOICEMAIL"};
const AndroidPermission AndroidPermission::REBOOT{"android.permission.REBOOT"};
const AndroidPermission AndroidPermission::RECEIVE_BOOT_COMPLETED{
    "android.permission.RECEIVE_BOOT_COMPLETED"};
const AndroidPermission AndroidPermission::RECEIVE_MMS{"android.permission.RECEIVE_MMS"};
const AndroidPermission AndroidPermission::RECEIVE_SMS{"android.permission.RECEIVE_SMS"};
const AndroidPermission AndroidPermission::RECEIVE_WAP_PUSH{"android.permission.RECEIVE_WAP_PUSH"};
const AndroidPermission AndroidPermission::RECORD_AUDIO{"android.permission.RECORD_AUDIO"};
const AndroidPermission AndroidPermission::REORDER_TASKS{"android.permission.REORDER_TASKS"};
const AndroidPermission AndroidPermission::REQUEST_IGNORE_BATTERY_OPTIMIZATIONS{
    "android.permission.REQUEST_IGNORE_BATTERY_OPTIMIZATIONS"};
const AndroidPermission AndroidPermission::REQUEST_INSTALL_PACKAGES{
    "android.permission.REQUEST_INSTALL_PACKAGES"};
const AndroidPermission AndroidPermission::RESTART_PACKAGES{"android.permission.RESTART_PACKAGES"};
const AndroidPermission AndroidPermission::SEND_RESPOND_VIA_MESSAGE{
    "android.permission.SEND_RESPOND_VIA_MESSAGE"};
const AndroidPermission AndroidPermission::SEND_SMS{"android.permission.SEND_SMS"};
// The one constant with the "com.android.alarm.permission." prefix; the SET_ constants after it
// return to "android.permission.".
const AndroidPermission AndroidPermission::SET_ALARM{"com.android.alarm.permission.SET_ALARM"};
const AndroidPermission AndroidPermission::SET_ALWAYS_FINISH{
    "android.permission.SET_ALWAYS_FINISH"};
const AndroidPermission AndroidPermission::SET_ANIMATION_SCALE{
    "android.permission.SET_ANIMATION_SCALE"};
const AndroidPermission AndroidPermission::SET_DEBUG_APP{"android.permission.SET_DEBUG_APP"};
const AndroidPermission AndroidPermission::SET_PREFERRED_APPLICATIONS{
    "android.permission.SET_PREFERRED_APPLICATIONS"};
const AndroidPermission AndroidPermission::SET_PROCESS_LIMIT{
    "android.permission.SET_PROCESS_LIMIT"};
const AndroidPermission AndroidPermission::SET_TIME{"android.permission.SET_TIME"};
const AndroidPermission AndroidPermission::SET_TIME_ZONE{"android.permission.SET_TIME_ZONE"};
const AndroidPermission AndroidPermission::SET_WALLPAPER{"android.permission.SET_WALLPAPER"};
const AndroidPermission AndroidPermission::SET_WALLPAPER_HINTS{
    "android.permission.SET_WALLPAPER_HINTS"};
const AndroidPermission AndroidPermission::SIGNAL_PERSISTENT_PROCESSES{
    "android.permission.SIGNAL_PERSISTENT_PROCESSES"};
const AndroidPermission AndroidPermission::STATUS_BAR{"android.permission.STATUS_BAR"};
// Drawing over other apps is granted on a special settings screen of the system, not through the
// ordinary permission dialog. A caller can't obtain it by placing this constant in a
// RequestPermissions call. WRITE_SETTINGS is handled by Android in the same special way.
const AndroidPermission AndroidPermission::SYSTEM_ALERT_WINDOW{
    "android.permission.SYSTEM_ALERT_WINDOW"};
const AndroidPermission AndroidPermission::TRANSMIT_IR{"android.permission.TRANSMIT_IR"};
const AndroidPermission AndroidPermission::UNINSTALL_SHORTCUT{
    "com.android.launcher.permission.UNINSTALL_SHORTCUT"};
const AndroidPermission AndroidPermission::UPDATE_DEVICE_STATS{
    "android.permission.UPDATE_DEVICE_STATS"};
const AndroidPermission AndroidPermission::USE_FINGERPRINT{"android.permission.USE_FINGERPRINT"};
const AndroidPermission AndroidPermission::USE_SIP{"android.permission.USE_SIP"};
const AndroidPermission AndroidPermission::VIBRATE{"android.permission.VIBRATE"};
const AndroidPermission AndroidPermission::WAKE_LOCK{"android.permission.WAKE_LOCK"};
const AndroidPermission AndroidPermission::WRITE_APN_SETTINGS{
    "android.permission.WRITE_APN_SETTINGS"};
const AndroidPermission AndroidPermission::WRITE_CALENDAR{"android.permission.WRITE_CALENDAR"};
const AndroidPermission AndroidPermission::WRITE_CALL_LOG{"android.permission.WRITE_CALL_LOG"};
const AndroidPermission AndroidPermission::WRITE_CONTACTS{"android.permission.WRITE_CONTACTS"};
const AndroidPermission AndroidPermission::WRITE_EXTERNAL_STORAGE{
    "android.permission.WRITE_EXTERNAL_STORAGE"};
const AndroidPermission AndroidPermission::WRITE_GSERVICES{"android.permission.WRITE_GSERVICES"};
// Secure settings and ordinary settings are different permissions with nearly the same name.
// Android keeps this one for system and specially privileged apps, while WRITE_SETTINGS, defined
// next, can be allowed by the user on a system settings screen.
const AndroidPermission AndroidPermission::WRITE_SECURE_SETTINGS{
    "android.permission.WRITE_SECURE_SETTINGS"};
const AndroidPermission AndroidPermission::WRITE_SETTINGS{"android.permission.WRITE_SETTINGS"};
const AndroidPermission AndroidPermission::WRITE_SYNC_SETTINGS{
    "android.permission.WRITE_SYNC_SETTINGS"};
const AndroidPermission AndroidPermission::WRITE_VOICEMAIL{
    "com.android.voicemail.permission.WRITE_VOICEMAIL"};

namespace {
// Pairs the short name with a pointer to its constant, so a row copies no permission and relies
// only on the constant's address, which stays fixed for the whole run. The size is written out: a
// row added without raising 138 fails to compile, while a size larger than the number of rows
// would at best leave a blank record at the end, out of order. A constant left out of the table
// still compiles and works in C++ code, but FindByName can't find it. Rows follow byte order,
// where '_' comes after the capital letters: a name "CALLS" would belong before "CALL_PHONE".
const std::array<AndroidPermission::Named, 138> kAll{{
    {"ACCESS_CHECKIN_PROPERTIES", &AndroidPermission::ACCESS_CHECKIN_PROPERTIES},
    {"ACCESS_COARSE_LOCATION", &AndroidPermission::ACCESS_COARSE_LOCATION},
    {"ACCESS_FINE_LOCATION", &AndroidPermission::ACCESS_FINE_LOCATION},
    {"ACCESS_LOCATION_EXTRA_COMMANDS", &AndroidPermission::ACCESS_LOCATION_EXTRA_COMMANDS},
    {"ACCESS_NETWORK_STATE", &AndroidPermission::ACCESS_NETWORK_STATE},
    {"ACCESS_NOTIFICATION_POLICY", &AndroidPermission::ACCESS_NOTIFICATION_POLICY},
    {"ACCESS_WIFI_STATE", &AndroidPermission::ACCESS_WIFI_STATE},
    {"ACCOUNT_MANAGER", &AndroidPermission::ACCOUNT_MANAGER},
    {"ADD_VOICEMAIL", &AndroidPermission::ADD_VOICEMAIL},
    {"BATTERY_STATS", &AndroidPermission::BATTERY_STATS},
    {"BIND_ACCESSIBILITY_SERVICE", &AndroidPermission::BIND_ACCESSIBILITY_SERVICE},
    {"BIND_APPWIDGET", &AndroidPermission::BIND_APPWIDGET},
    {"BIND_CARRIER_MESSAGING_SERVICE", &AndroidPermission::BIND_CARRIER_MESSAGING_SERVICE},
    {"BIND_CARRIER_SERVICES", &AndroidPermission::BIND_CARRIER_SERVICES},
    {"BIND_CHOOSER_TARGET_SERVICE", &AndroidPermission::BIND_CHOOSER_TARGET_SERVICE},
    {"BIND_CONDITION_PROVIDER_SERVICE", &AndroidPermission::BIND_CONDITION_PROVIDER_SERVICE},
    {"BIND_DEVICE_ADMIN", &AndroidPermission::BIND_DEVICE_ADMIN},
    {"BIND_DREAM_SERVICE", &AndroidPermission::BIND_DREAM_SERVICE},
    {"BIND_INCALL_SERVICE", &AndroidPermission::BIND_INCALL_SERVICE},
    {"BIND_INPUT_METHOD", &AndroidPermission::BIND_INPUT_METHOD},
    {"BIND_MIDI_DEVICE_SERVICE", &AndroidPermission::BIND_MIDI_DEVICE_SERVICE},
    {"BIND_NFC_SERVICE", &AndroidPermission::BIND_NFC_SERVICE},
    {"BIND_NOTIFICATION_LISTENER_SERVICE", &AndroidPermission::BIND_NOTIFICATION_LISTENER_SERVICE},
    {"BIND_PRINT_SERVICE", &AndroidPermission::BIND_PRINT_SERVICE},
    {"BIND_QUICK_SETTINGS_TILE", &AndroidPermission::BIND_QUICK_SETTINGS_TILE},
    {"BIND_REMOTEVIEWS", &AndroidPermission::BIND_REMOTEVIEWS},
    {"BIND_SCREENING_SERVICE", &AndroidPermission::BIND_SCREENING_SERVICE},
    {"BIND_TELECOM_CONNECTION_SERVICE", &AndroidPermission::BIND_TELECOM_CONNECTION_SERVICE},
    {"BIND_TEXT_SERVICE", &AndroidPermission::BIND_TEXT_SERVICE},
    {"BIND_TV_INPUT", &AndroidPermission::BIND_TV_INPUT},
    {"BIND_VOICE_INTERACTION", &AndroidPermission::BIND_VOICE_INTERACTION},
    {"BIND_VPN_SERVICE", &AndroidPermission::BIND_VPN_SERVICE},
    {"BIND_VR_LISTENER_SERVICE", &AndroidPermission::BIND_VR_LISTENER_SERVICE},
    {"BIND_WALLPAPER", &AndroidPermission::BIND_WALLPAPER},
    {"BLUETOOTH", &AndroidPermission::BLUETOOTH},
    {"BLUETOOTH_ADMIN", &AndroidPermission::BLUETOOTH_ADMIN},
    {"BLUETOOTH_PRIVILEGED", &AndroidPermission::BLUETOOTH_PRIVILEGED},
    {"BODY_SENSORS", &AndroidPermission::BODY_SENSORS},
    {"BROADCAST_PACKAGE_REMOVED", &AndroidPermission::BROADCAST_PACKAGE_REMOVED},
    {"BROADCAST_SMS", &AndroidPermission::BROADCAST_SMS},
    {"BROADCAST_STICKY", &AndroidPermission::BROADCAST_STICKY},
    {"BROADCAST_WAP_PUSH", &AndroidPermission::BROADCAST_WAP_PUSH},
    {"CALL_PHONE", &AndroidPermission::CALL_PHONE},
    {"CALL_PRIVILEGED", &AndroidPermission::CALL_PRIVILEGED},
    {"CAMERA", &AndroidPermission::CAMERA},
    {"CAPTURE_AUDIO_OUTPUT", &AndroidPermission::CAPTURE_AUDIO_OUTPUT},
    {"CAPTURE_SECURE_VIDEO_OUTPUT", &AndroidPermission::CAPTURE_SECURE_VIDEO_OUTPUT},
    {"CAPTURE_VIDEO_OUTPUT", &AndroidPermission::CAPTURE_VIDEO_OUTPUT},
    {"CHANGE_COMPONENT_ENABLED_STATE", &AndroidPermission::CHANGE_COMPONENT_ENABLED_STATE},
    {"CHANGE_CONFIGURATION", &AndroidPermission::CHANGE_CONFIGURATION},
    {"CHANGE_NETWORK_STATE", &AndroidPermission::CHANGE_NETWORK_STATE},
    {"CHANGE_WIFI_MULTICAST_STATE", &AndroidPermission::CHANGE_WIFI_MULTICAST_STATE},
    {"CHANGE_WIFI_STATE", &AndroidPermission::CHANGE_WIFI_STATE},
    {"CLEAR_APP_CACHE", &AndroidPermission::CLEAR_APP_CACHE},
    {"CONTROL_LOCATION_UPDATES", &AndroidPermission::CONTROL_LOCATION_UPDATES},
    {"DELETE_CACHE_FILES", &AndroidPermission::DELETE_CACHE_FILES},
    {"DELETE_PACKAGES", &AndroidPermission::DELETE_PACKAGES},
    {"DIAGNOSTIC", &AndroidPermission::DIAGNOSTIC},
    {"DISABLE_KEYGUARD", &AndroidPermission::DISABLE_KEYGUARD},
    {"DUMP", &AndroidPermission::DUMP},
    {"EXPAND_STATUS_BAR", &AndroidPermission::EXPAND_STATUS_BAR},
    {"FACTORY_TEST", &AndroidPermission::FACTORY_TEST},
    {"GET_ACCOUNTS", &AndroidPermission::GET_ACCOUNTS},
    {"GET_ACCOUNTS_PRIVILEGED", &AndroidPermission::GET_ACCOUNTS_PRIVILEGED},
    {"GET_PACKAGE_SIZE", &AndroidPermission::GET_PACKAGE_SIZE},
    {"GET_TASKS", &AndroidPermission::GET_TASKS},
    {"GLOBAL_SEARCH", &AndroidPermission::GLOBAL_SEARCH},
    {"INSTALL_LOCATION_PROVIDER", &AndroidPermission::INSTALL_LOCATION_PROVIDER},
    {"INSTALL_PACKAGES", &AndroidPermission::INSTALL_PACKAGES},
    {"INSTALL_SHORTCUT", &AndroidPermission::INSTALL_SHORTCUT},
    {"INTERNET", &AndroidPermission::INTERNET},
    {"KILL_BACKGROUND_PROCESSES", &AndroidPermission::KILL_BACKGROUND_PROCESSES},
    {"LOCATION_HARDWARE", &AndroidPermission::LOCATION_HARDWARE},
    {"MANAGE_DOCUMENTS", &AndroidPermission::MANAGE_DOCUMENTS},
    {"MASTER_CLEAR", &AndroidPermission::MASTER_CLEAR},
    {"MEDIA_CONTENT_CONTROL", &AndroidPermission::MEDIA_CONTENT_CONTROL},
    {"MODIFY_AUDIO_SETTINGS", &AndroidPermission::MODIFY_AUDIO_SETTINGS},
    {"MODIFY_PHONE_STATE", &AndroidPermission::MODIFY_PHONE_STATE},
    {"MOUNT_FORMAT_FILESYSTEMS", &AndroidPermission::MOUNT_FORMAT_FILESYSTEMS},
    {"MOUNT_UNMOUNT_FILESYSTEMS", &AndroidPermission::MOUNT_UNMOUNT_FILESYSTEMS},
    {"NFC", &AndroidPermission::NFC},
    {"PACKAGE_USAGE_STATS", &AndroidPermission::PACKAGE_USAGE_STATS},
    {"PERSISTENT_ACTIVITY", &AndroidPermission::PERSISTENT_ACTIVITY},
    {"PROCESS_OUTGOING_CALLS", &AndroidPermission::PROCESS_OUTGOING_CALLS},
    {"READ_CALENDAR", &AndroidPermission::READ_CALENDAR},
    {"READ_CALL_LOG", &AndroidPermission::READ_CALL_LOG},
    {"READ_CONTACTS", &AndroidPermission::READ_CONTACTS},
    {"READ_EXTERNAL_STORAGE", &AndroidPermission::READ_EXTERNAL_STORAGE},
    {"READ_FRAME_BUFFER", &AndroidPermission::READ_FRAME_BUFFER},
    {"READ_INPUT_STATE", &AndroidPermission::READ_INPUT_STATE},
    {"READ_LOGS", &AndroidPermission::READ_LOGS},
    {"READ_PHONE_STATE", &AndroidPermission::READ_PHONE_STATE},
    {"READ_SMS", &AndroidPermission::READ_SMS},
    {"READ_SYNC_SETTINGS", &AndroidPermission::READ_SYNC_SETTINGS},
    {"READ_SYNC_STATS", &AndroidPermission::READ_SYNC_STATS},
    {"READ_VOICEMAIL", &AndroidPermission::READ_VOICEMAIL},
    {"REBOOT", &AndroidPermission::REBOOT},
    {"RECEIVE_BOOT_COMPLETED", &AndroidPermission::RECEIVE_BOOT_COMPLETED},
    {"RECEIVE_MMS", &AndroidPermission::RECEIVE_MMS},
    {"RECEIVE_SMS", &AndroidPermission::RECEIVE_SMS},
    {"RECEIVE_WAP_PUSH", &AndroidPermission::RECEIVE_WAP_PUSH},
    {"RECORD_AUDIO", &AndroidPermission::RECORD_AUDIO},
    {"REORDER_TASKS", &AndroidPermission::REORDER_TASKS},
    {"REQUEST_IGNORE_BATTERY_OPTIMIZATIONS",
     &AndroidPermission::REQUEST_IGNORE_BATTERY_OPTIMIZATIONS},
    {"REQUEST_INSTALL_PACKAGES", &AndroidPermission::REQUEST_INSTALL_PACKAGES},
    {"RESTART_PACKAGES", &AndroidPermission::RESTART_PACKAGES},
    {"SEND_RESPOND_VIA_MESSAGE", &AndroidPermission::SEND_RESPOND_VIA_MESSAGE},
    {"SEND_SMS", &AndroidPermission::SEND_SMS},
    {"SET_ALARM", &AndroidPermission::SET_ALARM},
    {"SET_ALWAYS_FINISH", &AndroidPermission::SET_ALWAYS_FINISH},
    {"SET_ANIMATION_SCALE", &AndroidPermission::SET_ANIMATION_SCALE},
    {"SET_DEBUG_APP", &AndroidPermission::SET_DEBUG_APP},
    {"SET_PREFERRED_APPLICATIONS", &AndroidPermission::SET_PREFERRED_APPLICATIONS},
    {"SET_PROCESS_LIMIT", &AndroidPermission::SET_PROCESS_LIMIT},
    {"SET_TIME", &AndroidPermission::SET_TIME},
    {"SET_TIME_ZONE", &AndroidPermission::SET_TIME_ZONE},
    {"SET_WALLPAPER", &AndroidPermission::SET_WALLPAPER},
    {"SET_WALLPAPER_HINTS", &AndroidPermission::SET_WALLPAPER_HINTS},
    {"SIGNAL_PERSISTENT_PROCESSES", &AndroidPermission::SIGNAL_PERSISTENT_PROCESSES},
    {"STATUS_BAR", &AndroidPermission::STATUS_BAR},
    {"SYSTEM_ALERT_WINDOW", &AndroidPermission::SYSTEM_ALERT_WINDOW},
    {"TRANSMIT_IR", &AndroidPermission::TRANSMIT_IR},
    {"UNINSTALL_SHORTCUT", &AndroidPermission::UNINSTALL_SHORTCUT},
    {"UPDATE_DEVICE_STATS", &AndroidPermission::UPDATE_DEVICE_STATS},
    {"USE_FINGERPRINT", &AndroidPermission::USE_FINGERPRINT},
    {"USE_SIP", &AndroidPermission::USE_SIP},
    {"VIBRATE", &AndroidPermission::VIBRATE},
    {"WAKE_LOCK", &AndroidPermission::WAKE_LOCK},
    {"WRITE_APN_SETTINGS", &AndroidPermission::WRITE_APN_SETTINGS},
    {"WRITE_CALENDAR", &AndroidPermission::WRITE_CALENDAR},
    {"WRITE_CALL_LOG", &AndroidPermission::WRITE_CALL_LOG},
    {"WRITE_CONTACTS", &AndroidPermission::WRITE_CONTACTS},
    {"WRITE_EXTERNAL_STORAGE", &AndroidPermission::WRITE_EXTERNAL_STORAGE},
    {"WRITE_GSERVICES", &AndroidPermission::WRITE_GSERVICES},
    {"WRITE_SECURE_SETTINGS", &AndroidPermission::WRITE_SECURE_SETTINGS},
    {"WRITE_SETTINGS", &AndroidPermission::WRITE_SETTINGS},
    {"WRITE_SYNC_SETTINGS", &AndroidPermission::WRITE_SYNC_SETTINGS},
    {"WRITE_VOICEMAIL", &AndroidPermission::WRITE_VOICEMAIL},
}};
}  // namespace

// Returns a view of the table itself, without copying; the table has static storage, so the span
// may be kept. Its 138 records run from ACCESS_CHECKIN_PROPERTIES at index 0 to WRITE_VOICEMAIL at
// index 137. The elements are name and pointer pairs, not permissions, so the span can't be passed
// to RequestPermissions directly: a caller has to gather the permissions behind the pointers
// first.
std::span<const AndroidPermission::Named> AndroidPermission::All() { return kAll; }

// Finds a constant from its short name by binary search, which needs at most 8 name comparisons
// for 138 rows, plus the final equality test. The match is exact and case-sensitive, and the key
// is the short name, not the Android string: "CAMERA" succeeds, while "camera" and
// "android.permission.CAMERA" sort after the last row, since small letters follow capitals in byte
// order, and give null. The search depends on the row order; a misplaced row could make names that
// are present seem unknown, with no error. The result points to a static constant, so the caller
// must not delete it, and must test it for null.
const AndroidPermission* AndroidPermission::FindByName(std::string_view name) {
  // The table is in alphabetical order.
  auto found =
      std::lower_bound(kAll.begin(), kAll.end(), name,
                       [](const Named& entry, std::string_view key) { return entry.name < key; });
  // The search yields the first row whose name is not less than the key, which need not be a
  // match, so two tests follow. The end test must come first, because a key beyond
  // "WRITE_VOICEMAIL" leaves no row to read. The equality test then turns away near misses:
  // "CAMER" stops at the CAMERA row and "BLUETOOTH_" at BLUETOOTH_ADMIN, and both return null. An
  // empty name stops at the first row and is turned away in the same manner.
  return found != kAll.end() && found->name == name ? found->permission : nullptr;
}
