// Installation des essais des copies de sécurité et de la restauration : un compte « chef », la
// structure « Atelier Mbemba », une commande de Mme Ngoma, et le dossier `cible` des copies.
// Réservé aux tests ; non sûr entre fils.
#pragma once

#include <gtest/gtest.h>

#include "core/store/essai_base.h"

namespace korvan::essai {

inline constexpr const char* kPhraseCopies = "phrase des copies";

class InstallationEssai : public BaseEssai {
 protected:
  void SetUp() override {
    BaseEssai::SetUp();
    ASSERT_TRUE(base->poser("comptes", Json{{"id", "u1"}, {"identifiant", "chef"}}).ok());
    ASSERT_TRUE(base->poser("parametres", Json{{"cle", "structure"}, {"valeur", Json{{"nomOrganisme", "Atelier Mbemba"}}}}).ok());
    ecrire("commandes_menuiserie", Json{{"id", "c1"}, {"nom_client", "Mme Ngoma"}});
  }

  DossierTemporaire cible;
};

}  // namespace korvan::essai
