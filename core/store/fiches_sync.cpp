// Opérations des transactions composées propres à la synchronisation par paquet : poser une
// fiche reçue telle quelle et retirer un tombstone.
#include "core/store/base_donnees.h"
#include "core/store/detail/etat_base.h"
#include "core/store/regles_ecriture.h"
#include "core/store/taille_fiche.h"

namespace korvan {

// Once echec_ holds a failure, it is returned before any work, so a transaction that has already
// failed writes nothing more here.
Resultat<void> OperationsTransaction::poserFicheTelleQuelle(std::string_view table, const Json& fiche) {
  if (echec_) return *echec_;
  return retenir(detail::convertirEchecs("Écriture de la fiche reçue", true, [&] {
    const detail::DefinitionTable& t = detail::tableModule(table);
    // find runs only on an object; for other values is_object is tested first below, so id is
    // never dereferenced at end().
    const auto id = fiche.is_object() ? fiche.find("id") : fiche.end();
    if (!fiche.is_object() || id == fiche.end() || !id->is_string() || id->get_ref<const std::string&>().empty())
      throw detail::ErreurMagasin(CodeErreur::Invalide, "Fiche reçue invalide : « id » manquant.");
    // The size is checked before the write; the message quotes at most 64 bytes of the id.
    if (auto refus = refusTailleFiche(fiche))
      throw detail::ErreurMagasin(CodeErreur::Invalide, "Fiche reçue « " + id->get<std::string>().substr(0, 64) +
                                                            " » refusée : " + *refus);
    // No version, date or op_uuid is set here, and any tombstone is left to oterTombstone.
    etat_.ecrire(t, id->get_ref<const std::string&>(), fiche);
  }));
}

Resultat<void> OperationsTransaction::oterTombstone(std::string_view table, std::string_view id) {
  if (echec_) return *echec_;
  return retenir(detail::convertirEchecs("Mise à jour des tombstones", true, [&] {
    std::vector<Json> liste = etat_.lireTombstones();
    // The list is rewritten only when retirerTombstone reports a removal.
    if (retirerTombstone(liste, table, id)) etat_.ecrireTombstones(liste);
  }));
}

}  // namespace korvan
