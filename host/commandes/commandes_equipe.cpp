#include "host/commandes/commandes_equipe.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/accounts/equipe.h"
#include "core/accounts/qr_code.h"
#include "host/bridge/table_commandes.h"

namespace korvan {
namespace {

// L'adresse de base des liens : http(s), sans espace, guillemet ni caractère de contrôle ; elle
// finit dans un message envoyé et dans un code QR.
Resultat<std::string> baseAdresse(const Json& args) {
  const std::string base = texteDuMembre(args, "baseAdresse");
  const bool schema = base.rfind("http://", 0) == 0 || base.rfind("https://", 0) == 0;
  const bool propre = base.size() <= 256 && base.find_first_of(" \t\r\n\"'<>\\`") == std::string::npos &&
                      std::none_of(base.begin(), base.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  if (!schema || !propre) return erreur(CodeErreur::Invalide, "Argument invalide : baseAdresse");
  return base;
}

Resultat<Json> enJson(Resultat<ReponseEquipe> r) {
  if (!r) return r.err();
  return r->versJson();
}

}  // namespace

void enregistrerCommandesEquipe(TableCommandes& table, BaseDonnees& base, Session& session, Horloge& horloge) {
  auto equipe = std::make_shared<Equipe>(base, session, horloge);

  table.enregistrer({"creer_collaborateur",
                     {{"nomComplet", TypeArgument::Texte, true},
                      {"identifiant", TypeArgument::Texte, true},
                      {"motDePasse", TypeArgument::Texte, true},
                      {"pin", TypeArgument::Texte, true},
                      {"role", TypeArgument::Texte, true},
                      {"telephoneWhatsapp", TypeArgument::Texte, false},
                      {"baseAdresse", TypeArgument::Texte, true}},
                     [equipe](const Json& args) -> Resultat<Json> {
                       auto b = baseAdresse(args);
                       if (!b) return b.err();
                       DemandeCollaborateur d{texteDuMembre(args, "nomComplet"), texteDuMembre(args, "identifiant"),
                                              texteDuMembre(args, "motDePasse"), texteDuMembre(args, "pin"),
                                              texteDuMembre(args, "role"),       texteDuMembre(args, "telephoneWhatsapp")};
                       return enJson(equipe->creerCollaborateur(d, b.valeur()));
                     }});

  table.enregistrer({"inviter_collaborateur",
                     {{"compteId", TypeArgument::Texte, true}, {"baseAdresse", TypeArgument::Texte, true}},
                     [equipe](const Json& args) -> Resultat<Json> {
                       auto b = baseAdresse(args);
                       if (!b) return b.err();
                       return enJson(equipe->inviter(texteDuMembre(args, "compteId"), b.valeur()));
                     }});

  table.enregistrer({"definir_actif_collaborateur",
                     {{"compteId", TypeArgument::Texte, true}, {"actif", TypeArgument::Booleen, true}},
                     [equipe](const Json& args) -> Resultat<Json> {
                       return enJson(equipe->definirActif(texteDuMembre(args, "compteId"), args.at("actif").get<bool>()));
                     }});

  table.enregistrer({"valider_code_invitation", {{"code", TypeArgument::Texte, true}}, [equipe](const Json& args) -> Resultat<Json> {
                       return enJson(equipe->validerCode(texteDuMembre(args, "code")));
                     }});

  table.enregistrer({"liste_invitations", {}, [equipe](const Json&) -> Resultat<Json> { return equipe->invitations(); }});

  table.enregistrer({"qr_code_svg",
                     {{"texte", TypeArgument::Texte, true}, {"taille", TypeArgument::Entier, false}},
                     [](const Json& args) -> Resultat<Json> {
                       int taille = kQrTailleParDefaut;
                       if (const auto it = args.find("taille"); it != args.end() && !it->is_null()) {
                         const auto t = it->get<std::int64_t>();
                         if (t < 16 || t > 4096) return erreur(CodeErreur::Invalide, "Argument invalide : taille");
                         taille = static_cast<int>(t);
                       }
                       return Json{{"svg", qrCodeSvg(texteDuMembre(args, "texte"), taille)}};
                     }});
}

}  // namespace korvan
