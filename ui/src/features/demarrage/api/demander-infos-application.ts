// Première question posée au cœur au démarrage : qui es-tu ? Échecs rendus en valeur.
import { lireInfosApplication, type InfosApplication } from '@/features/demarrage/domain/infos-application';
import type { Pont } from '@/shared/pont/pont';

export type ReponseInfos = { ok: true; infos: InfosApplication } | { ok: false; message: string };

export const MESSAGE_COEUR_INTROUVABLE =
  "Le cœur de l'application est introuvable : ouvrez KORVAN Tavelor depuis sa fenêtre, " +
  "ou depuis l'adresse affichée par « korvan-tavelor --serve ».";

export async function demanderInfosApplication(pont: Pont): Promise<ReponseInfos> {
  if (!pont.present()) return { ok: false, message: MESSAGE_COEUR_INTROUVABLE };
  const reponse = await pont.appeler('infos_application');
  if (!reponse.ok) {
    return { ok: false, message: "Le cœur de l'application n'a pas répondu : " + reponse.erreur };
  }
  const infos = lireInfosApplication(reponse.resultat);
  if (!infos) {
    return { ok: false, message: "Le cœur de l'application a donné une réponse inattendue à « infos_application »." };
  }
  return { ok: true, infos };
}
