// Textes SQL des lectures du journal dans l'ordre de la chaîne (horodatage puis id). Chacune
// impose l'index `idx_journal_horodatage` : avec une LIMITE, l'optimiseur préférerait sinon
// parcourir et trier toute la table, et chaque ajout coûterait autant que le journal est long.
// Exposés pour que les essais vérifient le plan de ces textes mêmes. Constantes : sûr entre fils.
#pragma once

#include <string>

#include "core/store/journal.h"

namespace korvan::detail {

class Connexion;

// Parcourt toute la chaîne sur `cnx` (la base ouverte, ou le fichier d'une copie). Lève
// ErreurSqlite.
VerificationJournal verifierChaine(Connexion& cnx);

// horodatage et hash_courant de la dernière entrée.
const std::string& sqlDerniereEntree();
// donnees des ?1 dernières entrées, de la plus récente à la plus ancienne.
const std::string& sqlEntreesRecentes();
// Les sept textes hachés et hash_courant de toutes les entrées, dans l'ordre de la chaîne.
const std::string& sqlParcoursChaine();
// Vérification par étapes : le début de la chaîne, puis sa suite après une entrée.
const std::string& sqlDebutChaine();
const std::string& sqlSuiteChaine();

}  // namespace korvan::detail
