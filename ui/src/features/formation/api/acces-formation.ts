// Accès aux données de la formation, le seul que voit l'écran. Deux réalisations :
// - poste : le cœur par le pont (résultats dans sa base, titre écrit dans Documents/<produit>) ;
// - appareil d'un collaborateur : résultats dans le navigateur (magasin-appareil.ts), titre
//   rendu par le poste (client du réseau local, route POST /api/wifi/document) puis téléchargé.
// Les échecs reviennent comme valeurs portant le message français.
import { referenceCertificat, type ResultatFormation, type Tentative } from '@/features/formation/domain/notation';
import { nomFichierTitre, type DemandeTitre } from '@/features/formation/domain/titre';
import type { MagasinFormation } from '@/features/formation/api/magasin-appareil';
import type { AccesFiches } from '@/shared/donnees/source-donnees';
import type { Telecharger } from '@/shared/fichiers/enregistrer-fichier';
import { lireReponseFichierEcrit } from '@/shared/fichiers/reponse-fichier-ecrit';
import { messageErreur } from '@/shared/message-erreur';
import type { Pont } from '@/shared/pont/pont';
import type { DocumentPoste } from '@/shared/reseau-local/document-poste';
import { echoue, reussi, type Resultat } from '@/shared/resultat';

// Titre écrit : son chemin (ou son nom, téléchargé) et le message de réussite.
export interface TitreEcrit {
  chemin: string;
  message: string;
}

export interface AccesFormation {
  lireResultats(): Promise<Resultat<unknown[]>>;
  enregistrerTentative(t: Tentative): Promise<Resultat<ResultatFormation>>;
  // Fiches d'entraînement d'une table de module.
  compterFichesFormation(table: string): Promise<Resultat<number>>;
  telechargerTitre(demande: DemandeTitre): Promise<Resultat<TitreEcrit>>;
}

const REPONSE_INATTENDUE = "Réponse inattendue du cœur de l'application.";
const estObjet = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

function lireResultat(v: unknown): ResultatFormation | null {
  return estObjet(v) && typeof v.id === 'string' && typeof v.note === 'number' && typeof v.reference === 'string'
    ? (v as unknown as ResultatFormation)
    : null;
}

export function accesFormationPoste(pont: Pont, fiches: AccesFiches): AccesFormation {
  return {
    async lireResultats() {
      const r = await pont.appeler<unknown>('lire_resultats_formation', {});
      if (!r.ok) return r;
      return Array.isArray(r.valeur) ? reussi(r.valeur as unknown[]) : echoue(REPONSE_INATTENDUE);
    },
    // Le cœur prend l'apprenant dans sa session et applique la même règle ; la référence
    // envoyée ne sert qu'à la première soumission.
    async enregistrerTentative(t) {
      const r = await pont.appeler<unknown>('enregistrer_resultat_formation', {
        moduleId: t.moduleId,
        note: t.note,
        aujourdhui: t.aujourdhui,
        reference: referenceCertificat(t.moduleId, t.maintenantMs),
      });
      if (!r.ok) return r;
      const lu = lireResultat(r.valeur);
      return lu ? reussi(lu) : echoue(REPONSE_INATTENDUE);
    },
    async compterFichesFormation(table) {
      const r = await fiches.lireTable(table, true);
      return r.ok ? reussi(r.valeur.length) : r;
    },
    async telechargerTitre(demande) {
      const r = await pont.appeler<unknown>('enregistrer_titre_pdf', { demande });
      if (!r.ok) return r;
      return lireReponseFichierEcrit(r.valeur) ?? echoue(REPONSE_INATTENDUE);
    },
  };
}

export interface DependancesAppareil {
  magasin: () => Promise<MagasinFormation>;
  // Titre rendu par le poste pour la session en cours (un 401 la finit).
  document: DocumentPoste;
  telecharger: Telecharger;
}

export function accesFormationAppareil(deps: DependancesAppareil): AccesFormation {
  const essayer = async <T>(f: (m: MagasinFormation) => Promise<T>): Promise<Resultat<T>> => {
    try {
      return reussi(await f(await deps.magasin()));
    } catch (e) {
      return echoue(`Stockage local du navigateur indisponible : ${messageErreur(e)}`);
    }
  };
  return {
    lireResultats: () => essayer((m) => m.lireResultats()),
    enregistrerTentative: (t) => essayer((m) => m.enregistrerTentative(t)),
    compterFichesFormation: (table) => essayer(async (m) => (await m.lireFiches(table)).length),
    async telechargerTitre(demande) {
      const r = await deps.document({ genre: 'titre', ...demande });
      if (!r.ok) return r;
      const nom = nomFichierTitre(demande);
      try {
        deps.telecharger(r.valeur, 'application/pdf', nom);
      } catch (e) {
        return echoue(`Téléchargement impossible : ${messageErreur(e)}`);
      }
      return reussi({ chemin: nom, message: `Fichier « ${nom} » téléchargé.` });
    },
  };
}
