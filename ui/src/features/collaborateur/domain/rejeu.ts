// Rejeu de la file hors ligne : les changements partent un à un, le plus ancien d'abord. Seules
// les opérations réglées (acceptées, déjà appliquées, refusées pour un rôle ou un champ, ou
// devenues conflits) quittent la file, retirées de la file relue à la fin : un changement
// enregistré pendant le rejeu, ici ou dans un autre onglet, n'est jamais écrasé.
import type { ReponseChangement } from '@/shared/reseau-local/client-wifi';
import { ajouterConflitsWifi } from '@/features/collaborateur/domain/conflits-wifi';
import { estEnFile, lireFile, retirerReglees, type MutationWifi } from '@/features/collaborateur/domain/file-hors-ligne';
import type { VerrouRejeu } from '@/features/collaborateur/domain/verrou-rejeu';
import type { Fiche } from '@/shared/donnees/fiche';
import type { ConflitSync } from '@/shared/donnees/synchronisation';
import type { Stockage } from '@/shared/stockage/stockage';

export const MESSAGE_REJEU_REVOQUE = 'Session révoquée ou expirée.';

export type IssueRejeu =
  | { etat: 'occupe' } // un autre rejeu tourne (cet onglet ou un autre)
  | { etat: 'vide' }
  | { etat: 'termine'; envoyes: number; conflits: ConflitSync[] } // toute la file est partie
  | { etat: 'horsLigne'; envoyes: number; conflits: ConflitSync[] }
  | { etat: 'revoque'; envoyes: number; conflits: ConflitSync[]; message: string };

export interface DependancesRejeu {
  preferences: Stockage;
  verrou: VerrouRejeu;
  // Envoi d'un changement avec `force` faux.
  changer(m: MutationWifi): Promise<ReponseChangement>;
}

const estObjet = (v: unknown): v is Fiche => typeof v === 'object' && v !== null && !Array.isArray(v);

/** Conflit d'une réponse 409 qui porte la version du poste, pour un changement qui porte une fiche. */
export function conflitDeReponse(m: Pick<MutationWifi, 'table' | 'record'>, r: ReponseChangement): ConflitSync | null {
  if (!r.conflit || !estObjet(r.current) || !m.record) return null;
  return { id: String(m.record.id ?? ''), table: m.table, local: m.record, distant: r.current, source: 'wifi' };
}

function texte(v: unknown): string | null {
  return typeof v === 'string' && v !== '' ? v : null;
}

export async function rejouerFile(d: DependancesRejeu): Promise<IssueRejeu> {
  if (lireFile(d.preferences).length === 0) return { etat: 'vide' };
  const issue = await d.verrou.tenter(async (renouveler): Promise<IssueRejeu> => {
    const file = lireFile(d.preferences);
    if (file.length === 0) return { etat: 'vide' };
    const reglees = new Set<string>();
    const conflits: ConflitSync[] = [];
    // Conflits gardés avant que leurs changements quittent la file : rien ne se perd entre les deux.
    const conclure = () => {
      ajouterConflitsWifi(d.preferences, conflits);
      retirerReglees(d.preferences, reglees);
    };
    for (const m of file) {
      // Réglé entre-temps (choix d'un conflit sur cette fiche, autre onglet) : rien à envoyer.
      if (!estEnFile(d.preferences, m.op_uuid)) continue;
      const r = await d.changer(m);
      renouveler();
      if (r.revoque) {
        conclure();
        return { etat: 'revoque', envoyes: reglees.size, conflits, message: texte(r.erreur) ?? MESSAGE_REJEU_REVOQUE };
      }
      if (r.horsLigne) {
        conclure();
        return { etat: 'horsLigne', envoyes: reglees.size, conflits };
      }
      const conflit = conflitDeReponse(m, r);
      if (conflit) conflits.push(conflit);
      reglees.add(m.op_uuid);
    }
    conclure();
    return { etat: 'termine', envoyes: reglees.size, conflits };
  });
  return issue.obtenu ? issue.valeur : { etat: 'occupe' };
}
