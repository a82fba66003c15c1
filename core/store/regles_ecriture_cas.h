// Table des cas des règles d'écriture versionnée, en données simples (textes JSON, entiers)
// pour que les essais du magasin et ceux du miroir du réseau local rejouent exactement les
// mêmes cas contre deciderUpsert et versionDepuisJson. Réservé aux essais ; constantes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/store/regles_ecriture.h"

namespace korvan::essai {

// One replayable call and its expected decision. The stored record is kept as JSON text so that
// the whole table can stay constexpr; the tests parse it just before the call.
struct CasUpsert {
  std::string_view nom;
  // Absent makes the test pass nullptr, the case of a new record. A text such as [1,2] is
  // different: a stored value does exist, but it has no op_uuid or version to read.
  std::optional<std::string_view> existante;  // texte JSON de la fiche stockée ; absent : aucune
  std::string_view op_uuid;
  std::optional<std::uint64_t> base_version;
  bool force;
  IssueUpsert issue;
  // Rows with another outcome carry 0 here, a filler the test does not compare.
  std::uint64_t version;  // attendue quand issue == Ecrire
};

// The JSON texts below spell the limit and its neighbours as literals, so a change to kVersionMax
// must be carried into those rows by hand.
inline constexpr std::uint64_t kMax = kVersionMax;

// Expected versions follow max(stored, base) + 1: stored 5 with base 9 gives 10, and stored 5 with
// base 3 forced gives 6, not 4. The op_uuid match comes before the conflict check, since stored 9
// with base 2 and the same op_uuid is already applied, not a conflict. Unreadable stored versions
// still allow a write: "7" and true count as 0 and give 1, while 2.5 counts as 2 and gives 3.
inline constexpr CasUpsert kCasUpsert[] = {
    {"nouvelle fiche", std::nullopt, "op1", std::nullopt, false, IssueUpsert::Ecrire, 1},
    {"nouvelle fiche avec base", std::nullopt, "op1", 4, false, IssueUpsert::Ecrire, 5},
    {"même op_uuid", R"({"op_uuid":"op1","version_enregistrement":3})", "op1", std::nullopt, false,
     IssueUpsert::DejaAppliquee, 0},
    {"même op_uuid malgré une base périmée", R"({"op_uuid":"op1","version_enregistrement":9})", "op1", 2, false,
     IssueUpsert::DejaAppliquee, 0},
    {"autre op_uuid", R"({"op_uuid":"op1","version_enregistrement":3})", "op2", std::nullopt, false,
     IssueUpsert::Ecrire, 4},
    {"op_uuid stocké en nombre", R"({"op_uuid":1,"version_enregistrement":3})", "1", std::nullopt, false,
     IssueUpsert::Ecrire, 4},
    {"base périmée", R"({"op_uuid":"a","version_enregistrement":5})", "b", 3, false, IssueUpsert::Conflit, 0},
    {"base périmée forcée", R"({"op_uuid":"a","version_enregistrement":5})", "b", 3, true, IssueUpsert::Ecrire, 6},
    {"base à jour", R"({"op_uuid":"a","version_enregistrement":5})", "b", 5, false, IssueUpsert::Ecrire, 6},
    {"base plus récente que la stockée", R"({"op_uuid":"a","version_enregistrement":5})", "b", 9, false,
     IssueUpsert::Ecrire, 10},
    {"version absente", R"({"op_uuid":"a"})", "b", std::nullopt, false, IssueUpsert::Ecrire, 1},
    {"fiche stockée qui n'est pas un objet", "[1,2]", "b", std::nullopt, false, IssueUpsert::Ecrire, 1},
    {"avant-dernière version", R"({"op_uuid":"a","version_enregistrement":9007199254740990})", "b", std::nullopt,
     false, IssueUpsert::Ecrire, kMax},
    {"version au plafond", R"({"op_uuid":"a","version_enregistrement":9007199254740991})", "b", std::nullopt, false,
     IssueUpsert::VersionEpuisee, 0},
    {"version au-delà du plafond", R"({"op_uuid":"a","version_enregistrement":18446744073709551615})", "b",
     std::nullopt, false, IssueUpsert::VersionEpuisee, 0},
    {"base au plafond", R"({"op_uuid":"a","version_enregistrement":1})", "b", kMax, false,
     IssueUpsert::VersionEpuisee, 0},
    {"version flottante entière", R"({"op_uuid":"a","version_enregistrement":15.0})", "b", std::nullopt, false,
     IssueUpsert::Ecrire, 16},
    {"version 1e300", R"({"op_uuid":"a","version_enregistrement":1e300})", "b", std::nullopt, false,
     IssueUpsert::VersionEpuisee, 0},
    {"version négative", R"({"op_uuid":"a","version_enregistrement":-1})", "b", std::nullopt, false,
     IssueUpsert::Ecrire, 1},
    {"version -1e300", R"({"op_uuid":"a","version_enregistrement":-1e300})", "b", std::nullopt, false,
     IssueUpsert::Ecrire, 1},
    {"version non entière", R"({"op_uuid":"a","version_enregistrement":2.5})", "b", std::nullopt, false,
     IssueUpsert::Ecrire, 3},
    {"version en texte", R"({"op_uuid":"a","version_enregistrement":"7"})", "b", std::nullopt, false,
     IssueUpsert::Ecrire, 1},
    {"version booléenne", R"({"op_uuid":"a","version_enregistrement":true})", "b", std::nullopt, false,
     IssueUpsert::Ecrire, 1},
};

// A refused value is the absent optional, never 0, because 0 is itself an accepted version. The
// test therefore compares the whole optional.
struct CasVersion {
  std::string_view json;
  std::optional<std::uint64_t> attendue;  // absente : valeur refusée
};

// This reading is stricter than the one used for stored records: 2.5 and 1e300 are refused here,
// whereas the table above expects them to count as 2 and as the ceiling. 2^53 is refused in both
// integer and floating form, because from there on a double no longer tells neighbouring integers
// apart: 2^53 + 1 rounds to 2^53.
inline constexpr CasVersion kCasVersion[] = {
    {"0", 0},
    {"15", 15},
    {"15.0", 15},
    {"-0.0", 0},
    {"9007199254740991", kMax},
    {"9007199254740991.0", kMax},
    {"9007199254740992", std::nullopt},
    {"9007199254740992.0", std::nullopt},
    {"18446744073709551615", std::nullopt},
    {"-1", std::nullopt},
    {"-9223372036854775808", std::nullopt},
    {"2.5", std::nullopt},
    {"1e300", std::nullopt},
    {"-1e300", std::nullopt},
    {"\"15\"", std::nullopt},
    {"true", std::nullopt},
    {"null", std::nullopt},
    {"[15]", std::nullopt},
};

}  // namespace korvan::essai
