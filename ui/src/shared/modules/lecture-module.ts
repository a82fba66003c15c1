// Lecture et vérification d'une définition de module importée du JSON (format décrit dans
// modules/README.md) ; mêmes refus que core/modules/lecture_module.cpp. Une définition fautive
// donne un message qui nomme le module et la clé, au lieu d'une incohérence plus loin dans le
// moteur générique.
import { echoue, reussi, type Resultat } from '@/shared/resultat';
import { calculConnu } from '@/shared/modules/calculs';
import {
  TYPES_CHAMP,
  type ChampModule,
  type ConfigModule,
  type DocumentModule,
  type GenerateurValeur,
  type Indicateur,
  type TriDefaut,
  type TypeChamp,
  type ValeursFiche,
} from '@/shared/modules/types';

export type ResultatLecture = Resultat<ConfigModule>;

// Champs de gestion d'une fiche : un champ métier du même nom écraserait la clé ou la version.
const CLES_RESERVEES = ['id', 'op_uuid', 'version_enregistrement', 'cree_le', 'modifie_le', 'est_exemple', 'est_formation'];
// Tables du schéma qui ne sont pas des modules.
const TABLES_RESERVEES = ['comptes', 'parametres', 'journal', 'meta', 'formation'];
// Noms de table et de clé : identifiants simples, car ils finissent dans le schéma de la base.
const IDENTIFIANT = /^[a-z][a-z0-9_]{0,63}$/;

class DefinitionFautive extends Error {}

function fautif(ou: string, quoi: string): never {
  throw new DefinitionFautive(`Définition de module invalide (${ou}) : ${quoi}.`);
}

type Objet = Record<string, unknown>;

function estObjet(v: unknown): v is Objet {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

function clesAdmises(o: Objet, admises: readonly string[], ou: string): void {
  for (const cle of Object.keys(o)) if (!admises.includes(cle)) fautif(ou, `clé « ${cle} » inconnue`);
}

function texte(o: Objet, cle: string, ou: string): string;
function texte(o: Objet, cle: string, ou: string, requis: false): string | undefined;
function texte(o: Objet, cle: string, ou: string, requis = true): string | undefined {
  if (!Object.hasOwn(o, cle)) return requis ? fautif(ou, `« ${cle} » manquant`) : undefined;
  const v = o[cle];
  if (typeof v !== 'string') return fautif(ou, `« ${cle} » doit être un texte`);
  if (requis && v === '') fautif(ou, `« ${cle} » vide`);
  return v;
}

function booleen(o: Objet, cle: string, ou: string): boolean {
  if (!Object.hasOwn(o, cle)) return false;
  const v = o[cle];
  if (typeof v !== 'boolean') return fautif(ou, `« ${cle} » doit être un booléen`);
  return v;
}

function listeTextes(o: Objet, cle: string, ou: string): string[] {
  if (!Object.hasOwn(o, cle)) return [];
  const v = o[cle];
  if (!Array.isArray(v)) return fautif(ou, `« ${cle} » doit être une liste`);
  return v.map((x: unknown) => (typeof x === 'string' ? x : fautif(ou, `« ${cle} » ne doit contenir que des textes`)));
}

function tableau(o: Objet, cle: string, ou: string): unknown[] {
  const v = o[cle];
  if (!Object.hasOwn(o, cle) || !Array.isArray(v)) return fautif(ou, `« ${cle} » doit être une liste`);
  return v;
}

function lireGenerateur(j: unknown, ou: string): GenerateurValeur {
  if (!estObjet(j)) return fautif(ou, '« auto » doit être un objet');
  clesAdmises(j, ['nom', 'prefixe'], ou);
  const nom = texte(j, 'nom', ou);
  if (nom === 'code_numerotation') return { nom, prefixe: texte(j, 'prefixe', ou) };
  if (nom === 'date_du_jour') {
    if (Object.hasOwn(j, 'prefixe')) fautif(ou, '« date_du_jour » ne prend pas de préfixe');
    return { nom };
  }
  return fautif(ou, `générateur « ${nom} » inconnu`);
}

function lireChamp(j: unknown, ouModule: string): ChampModule {
  if (!estObjet(j)) return fautif(ouModule, 'un champ doit être un objet');
  const cle = texte(j, 'cle', ouModule);
  const ou = `${ouModule}, champ ${cle}`;
  if (!IDENTIFIANT.test(cle)) fautif(ou, "clé de champ qui n'est pas un identifiant simple");
  if (CLES_RESERVEES.includes(cle)) fautif(ou, 'clé réservée aux champs de gestion');
  clesAdmises(j, ['cle', 'libelle', 'type', 'obligatoire', 'court', 'options', 'auto', 'calcule'], ou);
  const libelle = texte(j, 'libelle', ou);
  const type = texte(j, 'type', ou);
  if (!(TYPES_CHAMP as readonly string[]).includes(type)) fautif(ou, `type « ${type} » inconnu`);
  const typeChamp = type as TypeChamp;
  const obligatoire = booleen(j, 'obligatoire', ou);
  const court = booleen(j, 'court', ou);
  const options = listeTextes(j, 'options', ou);
  if (options.length > 0 && typeChamp !== 'select' && typeChamp !== 'statut')
    fautif(ou, 'seuls les champs « select » et « statut » ont des options');
  const champ: { -readonly [K in keyof ChampModule]: ChampModule[K] } = {
    cle,
    libelle,
    type: typeChamp,
    obligatoire,
    court,
    options,
  };
  if (Object.hasOwn(j, 'auto')) champ.auto = lireGenerateur(j.auto, ou);
  if (Object.hasOwn(j, 'calcule')) {
    if (typeChamp !== 'calcule') fautif(ou, '« calcule » réservé au type « calcule »');
    const calcul = j.calcule;
    if (typeof calcul !== 'string' || !calculConnu(calcul)) return fautif(ou, `calcul « ${JSON.stringify(calcul)} » inconnu`);
    champ.calcule = calcul;
  } else if (typeChamp === 'calcule') {
    fautif(ou, 'un champ « calcule » doit nommer son calcul');
  }
  return champ;
}

function lireIndicateur(j: unknown, ou: string, cles: ReadonlySet<string>): Indicateur {
  if (!estObjet(j)) return fautif(ou, 'un indicateur doit être un objet');
  clesAdmises(j, ['libelle', 'estMontant', 'formule'], ou);
  const libelle = texte(j, 'libelle', ou);
  const estMontant = booleen(j, 'estMontant', ou);
  const f = j.formule;
  if (!estObjet(f)) return fautif(ou, '« formule » doit être un objet');
  clesAdmises(f, ['nom', 'champ', 'statut'], ou);
  const nom = texte(f, 'nom', ou);
  switch (nom) {
    case 'somme': {
      const champ = texte(f, 'champ', ou);
      if (!cles.has(champ)) fautif(ou, `somme d'un champ « ${champ} » inconnu`);
      if (Object.hasOwn(f, 'statut')) fautif(ou, '« somme » ne prend pas de statut');
      return { libelle, estMontant, formule: { nom, champ } };
    }
    case 'compte_statut': {
      const statut = texte(f, 'statut', ou);
      if (Object.hasOwn(f, 'champ')) fautif(ou, '« compte_statut » ne prend pas de champ');
      return { libelle, estMontant, formule: { nom, statut } };
    }
    case 'compte':
      if (Object.hasOwn(f, 'champ') || Object.hasOwn(f, 'statut')) fautif(ou, '« compte » ne prend aucun paramètre');
      return { libelle, estMontant, formule: { nom } };
    default:
      return fautif(ou, `formule « ${nom} » inconnue`);
  }
}

function lireDocument(j: unknown, ou: string): DocumentModule {
  if (!estObjet(j)) return fautif(ou, 'un document doit être un objet');
  clesAdmises(j, ['id', 'nom', 'format', 'signable'], ou);
  const id = texte(j, 'id', ou);
  const nom = texte(j, 'nom', ou);
  const format = texte(j, 'format', ou);
  if (format !== 'A4') fautif(ou, 'format de document autre que « A4 »');
  if (typeof j.signable !== 'boolean') fautif(ou, '« signable » doit être un booléen');
  return { id, nom, format: 'A4', signable: j.signable };
}

function lire(j: unknown): ConfigModule {
  if (!estObjet(j)) return fautif('texte', "ce n'est pas un objet JSON");
  const id = texte(j, 'id', 'module');
  if (!IDENTIFIANT.test(id)) fautif(id, "« id » qui n'est pas un identifiant simple");
  const ou = id;
  clesAdmises(
    j,
    ['id', 'nom', 'nomCourt', 'icone', 'table', 'objetCentral', 'champs', 'colonnes', 'triDefaut', 'indicateurs', 'documents', 'exemples'],
    ou,
  );
  const nom = texte(j, 'nom', ou);
  const nomCourt = texte(j, 'nomCourt', ou, false);
  const icone = texte(j, 'icone', ou);
  const table = texte(j, 'table', ou);
  const objetCentral = texte(j, 'objetCentral', ou);
  if (!IDENTIFIANT.test(table)) fautif(ou, "« table » qui n'est pas un identifiant simple");
  if (TABLES_RESERVEES.includes(table)) fautif(ou, '« table » réservée au schéma');

  const champsJson = tableau(j, 'champs', ou);
  if (champsJson.length === 0) fautif(ou, 'aucun champ');
  const cles = new Set<string>();
  const champs = champsJson.map((jc) => {
    const champ = lireChamp(jc, ou);
    if (cles.has(champ.cle)) fautif(ou, `champ « ${champ.cle} » en double`);
    cles.add(champ.cle);
    return champ;
  });

  const colonnes = listeTextes(j, 'colonnes', ou);
  if (colonnes.length === 0 || colonnes.length > 6) fautif(ou, 'il faut de une à six colonnes');
  const vues = new Set<string>();
  for (const c of colonnes) {
    if (!cles.has(c)) fautif(ou, `colonne « ${c} » qui n'est pas un champ`);
    if (vues.has(c)) fautif(ou, `colonne « ${c} » en double`);
    vues.add(c);
  }

  let triDefaut: TriDefaut | undefined;
  if (Object.hasOwn(j, 'triDefaut')) {
    const t = j.triDefaut;
    if (!estObjet(t)) return fautif(ou, '« triDefaut » doit être un objet');
    clesAdmises(t, ['colonne', 'sens'], `${ou}, triDefaut`);
    const colonne = texte(t, 'colonne', `${ou}, triDefaut`);
    const sens = texte(t, 'sens', `${ou}, triDefaut`);
    if (!cles.has(colonne)) fautif(ou, `tri sur « ${colonne} » qui n'est pas un champ`);
    if (sens !== 'asc' && sens !== 'desc') return fautif(ou, `sens de tri « ${sens} » inconnu`);
    triDefaut = { colonne, sens };
  }

  const indicateurs = tableau(j, 'indicateurs', ou).map((ji) => lireIndicateur(ji, `${ou}, indicateur`, cles));
  const documentsJson = tableau(j, 'documents', ou);
  if (documentsJson.length === 0) fautif(ou, 'aucun document');
  const documents = documentsJson.map((jd) => lireDocument(jd, `${ou}, document`));
  const exemples = tableau(j, 'exemples', ou).map((je): ValeursFiche => {
    if (!estObjet(je)) return fautif(ou, 'un exemple doit être un objet');
    for (const cle of Object.keys(je)) if (!cles.has(cle)) fautif(ou, `exemple portant « ${cle} » qui n'est pas un champ`);
    return je;
  });

  return {
    id,
    nom,
    ...(nomCourt !== undefined ? { nomCourt } : {}),
    icone,
    table,
    objetCentral,
    champs,
    colonnes,
    ...(triDefaut ? { triDefaut } : {}),
    indicateurs,
    documents,
    exemples,
  };
}

export function lireModule(json: unknown): ResultatLecture {
  try {
    return reussi(lire(json));
  } catch (e) {
    if (e instanceof DefinitionFautive) return echoue(e.message);
    throw e;
  }
}

// Lit toutes les définitions dans l'ordre ; `id` et `table` doivent être uniques.
export function lireModules(jsons: readonly unknown[]): Resultat<ConfigModule[]> {
  const modules: ConfigModule[] = [];
  const ids = new Set<string>();
  const tables = new Set<string>();
  for (const j of jsons) {
    const lu = lireModule(j);
    if (!lu.ok) return lu;
    const m = lu.valeur;
    if (ids.has(m.id)) return echoue(`Définition de module invalide (${m.id}) : « id » en double.`);
    if (tables.has(m.table)) return echoue(`Définition de module invalide (${m.id}) : table « ${m.table} » en double.`);
    ids.add(m.id);
    tables.add(m.table);
    modules.push(m);
  }
  return reussi(modules);
}
