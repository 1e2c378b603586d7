#pragma once

#include <string>
#include <utility>

// One riddle a player sends in: a value record, copied rather than shared.
struct StructTebakanKiriman {
  StructTebakanKiriman() = default;
  StructTebakanKiriman(std::string namaPengirim, std::string soalTebakan,
                       std::string jawabanTebakan, std::string alasanJawaban)
      : NamaPengirim(std::move(namaPengirim)),
        SoalTebakan(std::move(soalTebakan)),
        JawabanTebakan(std::move(jawabanTebakan)),
        AlasanJawaban(std::move(alasanJawaban)) {}

  std::string NamaPengirim;    // form key entry.2005620554
  std::string SoalTebakan;     // the question; entry.1045781291
  std::string JawabanTebakan;  // entry.1065046570
  std::string AlasanJawaban;   // the explanation; entry.1166974658
};
