// Identité du produit, fixée à la construction, et politique de sécurité des contenus
// servie avec les documents HTML. Constantes : sûres entre fils.
#pragma once

#include <string_view>

namespace korvan {

inline constexpr std::string_view kNomProduit = "KORVAN Tavelor";
inline constexpr std::string_view kVersion = "1.0.1";
inline constexpr std::string_view kIdentifiantApplication = "com.korvan.tavelor";
inline constexpr std::string_view kDescriptionPaquet = "KORVAN Tavelor — Application hors ligne Windows";
inline constexpr std::string_view kAuteur = "KORVAN";
inline constexpr std::string_view kNomExecutable = "korvan-tavelor";
inline constexpr std::string_view kCodeProduit = "ZTR";

// Schéma des ressources dans la fenêtre : korvan://app/index.html
inline constexpr std::string_view kSchema = "korvan";

// Même politique que l'élément meta du document d'entrée, sans WebSocket (réservé à la meta).
// `script-src 'self'` : seuls les scripts servis par l'application s'exécutent, jamais un
// script en ligne ni un texte évalué, même si du contenu injecté atteignait la page.
inline constexpr std::string_view kPolitiqueContenu =
    "default-src 'self' 'unsafe-inline' 'unsafe-eval' data: blob:; script-src 'self'; img-src 'self' data: blob:; "
    "font-src 'self' data:; connect-src 'self' korvan: https://www.tavelor.cg https://api.tavelor.cg "
    "http://127.0.0.1:* http://localhost:*";

}  // namespace korvan
