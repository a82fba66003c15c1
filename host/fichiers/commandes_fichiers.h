// Commandes de l'hôte pour écrire un fichier dans le dossier de l'application (sous le
// dossier Documents) et ouvrir un lien autorisé. Sans état ; sûres entre fils : deux
// enregistrements simultanés du même nom finissent avec l'un des deux contenus, entier.
#pragma once

#include <string>
#include <string_view>

#include "core/commun/resultat.h"
#include "host/bridge/table_commandes.h"
#include "host/plateforme/plateforme.h"

namespace korvan {

inline constexpr std::string_view kPrefixeWhatsApp = "https://wa.me/";
inline constexpr std::string_view kSiteEditeur = "https://www.tavelor.cg/";

// Écrit `octets` dans <Documents>/<dossierApp nettoyé>/<nomFichier nettoyé>, d'un bloc (ancien
// ou nouveau contenu entier), et renvoie le chemin complet ; échec : « Création dossier
// impossible : … » ou « Écriture fichier impossible : … ». Sert aussi aux fichiers que l'hôte
// produit lui-même (sauvegarde chiffrée), sans passer par le Base64.
Resultat<std::string> ecrireDansDocuments(const Plateforme& plateforme, std::string_view dossierApp,
                                          std::string_view nomFichier, std::string_view octets);

// Comme ecrireDansDocuments, puis ouvre le fichier écrit par le programme par défaut quand
// `ouvrirApres` (un échec de l'ouverture laisse le fichier écrit et n'est pas signalé).
Resultat<std::string> enregistrerOctetsLocal(const Plateforme& plateforme, std::string_view dossierApp,
                                             std::string_view nomFichier, std::string_view octets, bool ouvrirApres);

// Écrit le contenu décodé dans <Documents>/<dossierApp nettoyé>/<nomFichier nettoyé> et
// renvoie le chemin complet. Rien n'est écrit si le Base64 est refusé.
Resultat<std::string> enregistrerFichierLocal(const Plateforme& plateforme, std::string_view dossierApp,
                                              std::string_view nomFichier, std::string_view contenuBase64,
                                              bool ouvrirApres);

// N'ouvre que les adresses WhatsApp de discussion et le site de l'éditeur.
Resultat<void> ouvrirUrlExterne(const Plateforme& plateforme, std::string_view url);

void enregistrerCommandesFichiers(TableCommandes& table, const Plateforme& plateforme);

}  // namespace korvan
