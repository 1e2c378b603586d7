#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "community/StructTebakanKiriman.h"
#include "platform/Deferred.h"
#include "platform/Routine.h"

// Posts a player's riddle to the makers' web form and reports the outcome as one boolean.
// Stateless: the send routine belongs to no component, so an outcome that arrives after the
// dialog has closed is still delivered.
class KirimTebakanController {
 public:
  // The form's field names: part of its wire format, so they never change with the form's
  // address.
  static constexpr std::string_view namaPengirimEntry = "entry.2005620554";
  static constexpr std::string_view tebakanEntry = "entry.1045781291";
  static constexpr std::string_view jawabanEntry = "entry.1065046570";
  static constexpr std::string_view alasanEntry = "entry.1166974658";

  // Characters each field takes (the dialog's fields stop there too): a riddle is a few
  // sentences, and a pasted megabyte is neither drawn nor posted whole.
  static constexpr std::size_t kMaxNamaLength = 60;
  static constexpr std::size_t kMaxSoalLength = 300;
  static constexpr std::size_t kMaxJawabanLength = 60;
  static constexpr std::size_t kMaxAlasanLength = 300;

  // The record with each text cut to its field's number of characters.
  static StructTebakanKiriman WithinFieldLimits(StructTebakanKiriman structTebakan);

  // The address of the form's response endpoint (setting "community.formUri").
  static std::string formUri();

  // The form body: the four pairs in the form's order, URL-encoded.
  static std::string FormBody(const StructTebakanKiriman& structTebakan);

  // Takes a copy of the record, cut to the field limits. Nothing is sent until a subscriber attaches; each subscription
  // posts the copy once and delivers exactly one boolean (true = sent), then completes.
  static platform::Deferred<bool> TrySendTebakan(StructTebakanKiriman structTebakan);

  // The send routine, resumed once per frame until the request completes. Delivers nothing
  // (not even completion) when the subscriber cancels.
  static platform::Routine SendTebakanWWW(std::string url, StructTebakanKiriman structTebakan,
                                          platform::DeferredObserver<bool> observer,
                                          platform::CancellationToken cancellationToken);
};
