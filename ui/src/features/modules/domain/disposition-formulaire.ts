// Disposition du formulaire sur écran large : profil et poids de chaque champ, rangées
// remplies dans l'ordre de définition puis rééquilibrées, largeurs en pour cent entiers.
import type { ChampModule } from '@/shared/modules/types';

export type ProfilChamp = 'pleine_largeur' | 'compact' | 'modere' | 'genereux' | 'etendu';

export interface ProfilPoids {
  readonly profil: ProfilChamp;
  readonly poids: number;
}

const FRAGMENTS_TEXTE_LONG = [
  'observation', 'observations', 'commentaire', 'commentaires', 'remarque', 'remarques', 'note_long',
  'notelong', 'notes_long', 'noteslong', 'description_long', 'descriptionlong', 'protocole',
  'programme_detail', 'programmedetail', 'consignes', 'bibliographie',
];

const CLES_COMPACTES = new Set([
  'age', 'coefficient', 'coef', 'credit', 'credits', 'credit_ects', 'credits_ects', 'credit_valides',
  'credits_valides', 'seuil', 'seuil_alerte', 'seuil_mini', 'quantite', 'quantite_stock', 'qte',
  'effectif', 'effectif_presents', 'nouveaux_visiteurs', 'taille_foyer', 'duree', 'duree_jours',
  'duree_minutes', 'heures', 'heures_prevues', 'temps_compose', 'note', 'note_obtenue', 'note_visee',
  'taux', 'pourcent', 'pourcentage', 'rang', 'etage', 'places', 'chambres', 'pax', 'score',
  'code_postal', 'cp',
]);

const FRAGMENTS_MESURE = [
  'kilometr', 'compteur', 'annee', 'surface', 'superficie', 'montant', 'prix', 'cout', 'valeur',
  'budget', 'solde', 'reste', 'verse', 'attendu', 'salaire', 'loyer', 'taxe',
];

const CLES_IDENTIFIANT = ['code', 'ref', 'reference', 'numero', 'num', 'matricule'];

const FRAGMENTS_NOM = [
  'nom_complet', 'nom_prenom', 'client_nom', 'patient_nom', 'conducteur_nom', 'nom_patient', 'nom_client',
  'nom_fidele', 'nom_organisme', 'nom_structure', 'signataire_nom', 'chauffeur', 'beneficiaire', 'employe',
  'salarie', 'fidele', 'responsable', 'prescripteur', 'enseignant', 'designation', 'intitule', 'libelle',
  'motif', 'sujet', 'theme', 'objet', 'formation', 'matiere', 'medicament', 'article', 'prestation',
  'evenement', 'email', 'courriel',
];

const FRAGMENTS_LIEU = [
  'adresse', 'rue', 'avenue', 'boulevard', 'voie', 'lieu', 'emplacement', 'etablissement', 'universite',
  'centre', 'organisme', 'prestataire', 'fournisseur', 'grossiste', 'bailleur', 'compagnie', 'hotel',
  'destination', 'consulat', 'departement', 'ministere', 'classe_therapeutique', 'categorie', 'rubrique',
  'poste', 'volet', 'bloc', 'service', 'guichet', 'chapitre', 'procedure', 'itineraire', 'trajet', 'bien',
  'logement', 'immeuble', 'fonction', 'signataire_fonction', 'mutuelle', 'entite',
];

const FRAGMENTS_DONNEE_COURTE = [
  'ville', 'commune', 'localite', 'quartier', 'cellule', 'pays', 'zone', 'telephone', 'tel', 'whatsapp',
  'date', 'statut', 'etat', 'mode_', 'sens', 'type_', 'session', 'serie', 'niveau', 'salle', 'amphi',
  'rayon', 'creneau', 'plaque', 'immatriculation', 'lot', 'code', 'ref', 'reference', 'numero', 'num',
  'matricule', 'civilite', 'sexe', 'genre', 'pin', 'identifiant', 'kilometr', 'surface', 'superficie',
];

function contientUn(texte: string, fragments: readonly string[]): boolean {
  return fragments.some((f) => texte.includes(f));
}

// Mots du libellé, sans accents ni casse : « Âge » contient le mot age, « Téléphone » le mot telephone.
function motsLibelle(libelle: string): string[] {
  return libelle
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .split(/[^\p{L}\p{N}_]+/u)
    .filter((m) => m !== '');
}

function libelleContientMots(mots: readonly string[], suite: readonly string[]): boolean {
  for (let i = 0; i + suite.length <= mots.length; i++) {
    if (suite.every((m, j) => mots[i + j] === m)) return true;
  }
  return false;
}

/** Profil et poids d'un champ : le premier des onze tests qu'il passe (clé sans tenir compte de la casse). */
export function profilChamp(champ: ChampModule): ProfilPoids {
  const cle = champ.cle.toLowerCase();
  const mots = motsLibelle(champ.libelle);
  const aMot = (...suite: string[]) => libelleContientMots(mots, suite);
  if (champ.type === 'textarea' || contientUn(cle, FRAGMENTS_TEXTE_LONG)) return { profil: 'pleine_largeur', poids: 100 };
  if (CLES_COMPACTES.has(cle) || cle.startsWith('nb_') || cle.startsWith('nombre_') || aMot('age'))
    return { profil: 'compact', poids: 10 };
  if (champ.type === 'entier' && !contientUn(cle, FRAGMENTS_MESURE)) return { profil: 'compact', poids: 10 };
  if (['date', 'montant', 'calcule', 'statut'].includes(champ.type)) return { profil: 'modere', poids: 20 };
  if (CLES_IDENTIFIANT.some((c) => cle === c || cle.startsWith(`${c}_`))) return { profil: 'modere', poids: 20 };
  if (champ.type === 'select') {
    const longue = champ.options.some((o) => o.length > 24);
    return longue || contientUn(cle, FRAGMENTS_LIEU) ? { profil: 'genereux', poids: 30 } : { profil: 'modere', poids: 20 };
  }
  if (contientUn(cle, FRAGMENTS_NOM) || aMot('nom', 'complet')) return { profil: 'etendu', poids: 40 };
  if (contientUn(cle, FRAGMENTS_LIEU) || aMot('adresse')) return { profil: 'genereux', poids: 30 };
  if (contientUn(cle, FRAGMENTS_DONNEE_COURTE) || ['ville', 'commune', 'localite', 'telephone'].some((m) => aMot(m)))
    return { profil: 'modere', poids: 20 };
  if (champ.court) return { profil: 'modere', poids: 20 };
  return { profil: 'genereux', poids: 30 };
}

/**
 * Largeurs entières d'une rangée en pour cent : 100 pour un champ seul ; des poids de somme
 * 100 tels quels ; sinon la part proportionnelle arrondie vers le bas (10 au moins), les points
 * manquants donnés un à un aux plus grandes parties fractionnaires (à égalité : poids plus
 * grand, puis champ plus tôt), l'excédent repris un à un aux plus grandes largeurs (à égalité :
 * champ plus tôt) sans descendre sous 10.
 */
export function largeursRangee(poids: readonly number[]): number[] {
  if (poids.length === 1) return [100];
  const total = poids.reduce((a, b) => a + b, 0);
  if (total === 100) return [...poids];
  // Parties fractionnaires en entiers (reste de la division) : comparaisons exactes.
  const largeurs = poids.map((p) => Math.max(10, Math.floor((p * 100) / total)));
  const restes = poids.map((p) => (p * 100) % total);
  const somme = largeurs.reduce((a, b) => a + b, 0);
  const ordre = poids.map((_, i) => i).sort((a, b) => (restes[b] as number) - (restes[a] as number) || (poids[b] as number) - (poids[a] as number) || a - b);
  for (let k = 0; k < 100 - somme; k++) {
    const i = ordre[k % ordre.length] as number;
    largeurs[i] = (largeurs[i] as number) + 1;
  }
  for (let exces = somme - 100; exces > 0; exces--) {
    let plusLarge = -1;
    largeurs.forEach((l, i) => {
      if (l > 10 && (plusLarge < 0 || l > (largeurs[plusLarge] as number))) plusLarge = i;
    });
    if (plusLarge < 0) break;
    largeurs[plusLarge] = (largeurs[plusLarge] as number) - 1;
  }
  return largeurs;
}

export interface ChampDispose {
  readonly champ: ChampModule;
  readonly profil: ProfilChamp;
  readonly poids: number;
  // Pour cent de la rangée.
  readonly largeur: number;
}

export type RangeeFormulaire = readonly ChampDispose[];

interface Place {
  readonly champ: ChampModule;
  readonly profil: ProfilChamp;
  readonly poids: number;
}

/**
 * Rangées du formulaire sur écran large. Remplissage dans l'ordre : un champ de poids 100
 * prend sa rangée ; un autre ferme la rangée courante quand elle a déjà 4 champs ou dépasserait
 * 100. Rééquilibrage depuis la deuxième rangée : un champ seul de poids 30 au plus remonte dans
 * la rangée précédente (non pleine largeur, moins de 4 champs, total 115 au plus), sinon le
 * dernier champ de la précédente (si elle en a 2 ou plus) descend le rejoindre.
 */
export function disposerFormulaire(champs: readonly ChampModule[]): RangeeFormulaire[] {
  const rangees: Place[][] = [];
  let courante: Place[] = [];
  const poidsDe = (r: readonly Place[]) => r.reduce((s, p) => s + p.poids, 0);
  for (const champ of champs) {
    const place = { champ, ...profilChamp(champ) };
    if (place.poids === 100) {
      if (courante.length > 0) rangees.push(courante);
      rangees.push([place]);
      courante = [];
      continue;
    }
    if (courante.length > 0 && (courante.length >= 4 || poidsDe(courante) + place.poids > 100)) {
      rangees.push(courante);
      courante = [];
    }
    courante.push(place);
  }
  if (courante.length > 0) rangees.push(courante);

  let i = 1;
  while (i < rangees.length) {
    const rangee = rangees[i] as Place[];
    const precedente = rangees[i - 1] as Place[];
    const seul = rangee.length === 1 ? (rangee[0] as Place) : undefined;
    const precedentePleine = precedente.length === 1 && (precedente[0] as Place).poids === 100;
    if (seul && seul.poids <= 30 && !precedentePleine) {
      if (precedente.length < 4 && poidsDe(precedente) + seul.poids <= 115) {
        precedente.push(seul);
        rangees.splice(i, 1);
        continue;
      }
      if (precedente.length >= 2) rangee.unshift(precedente.pop() as Place);
    }
    i++;
  }

  return rangees.map((r) => {
    const largeurs = largeursRangee(r.map((p) => p.poids));
    return r.map((p, j) => ({ ...p, largeur: largeurs[j] as number }));
  });
}
