// Logo, signature et cachet : importer une image l'enregistre aussitôt et l'active ; la case
// l'active ou la retire des documents sans effacer l'image ; « Retour au manuscrit » retire
// signature et cachet.
import { useRef, type ChangeEvent } from 'react';
import type { Structure } from '@/shared/comptes/compte';
import { srcImageSure } from '@/shared/documents/image-sure';
import { lireOctetsFichier } from '@/shared/fichiers/lire-fichier';
import {
  dataUrlImage,
  MESSAGE_IMAGE_ILLISIBLE,
  MESSAGE_IMAGE_TROP_VOLUMINEUSE,
  TAILLE_MAX_IMAGE,
  tailleAcceptable,
} from '@/features/parametres/domain/image-verifiee';
import { MESSAGE_IDENTITE_ENREGISTREE, MESSAGE_RETOUR_MANUSCRIT, MESSAGE_VISUEL_IMPORTE } from '@/features/parametres/domain/messages-parametres';

type MembreImage = 'logoDataUrl' | 'signatureDataUrl' | 'cachetDataUrl';
type MembreDrapeau = 'afficherLogo' | 'apposerSignature' | 'apposerCachet';

interface Rangee {
  cle: 'logo' | 'signature' | 'cachet';
  importer: string;
  image: MembreImage;
  drapeau: MembreDrapeau;
  caseLibelle: string;
  largeurMax: number;
  nomApercu: string;
}

const RANGEES: readonly Rangee[] = [
  { cle: 'logo', importer: 'Importer mon logo', image: 'logoDataUrl', drapeau: 'afficherLogo', caseLibelle: ' Afficher mon logo sur les PDF', largeurMax: 80, nomApercu: 'Aperçu du logo' },
  { cle: 'signature', importer: 'Importer ma signature', image: 'signatureDataUrl', drapeau: 'apposerSignature', caseLibelle: ' Apposer ma signature', largeurMax: 80, nomApercu: 'Aperçu de la signature' },
  { cle: 'cachet', importer: 'Importer mon cachet', image: 'cachetDataUrl', drapeau: 'apposerCachet', caseLibelle: ' Apposer mon cachet', largeurMax: 44, nomApercu: 'Aperçu du cachet' },
];

export interface ProprietesSectionVisuels {
  structure: Structure;
  enregistrerStructure(structure: Structure, confirmation: string): Promise<boolean>;
  signalerErreur(message: string): void;
}

function RangeeVisuel({ rangee, ...p }: ProprietesSectionVisuels & { rangee: Rangee }) {
  const selecteur = useRef<HTMLInputElement>(null);
  // Une structure restaurée d'un fichier peut porter n'importe quel texte : seule une image
  // sûre est montrée.
  const image = srcImageSure(p.structure[rangee.image]);
  const active = p.structure[rangee.drapeau] === true;

  async function choisir(e: ChangeEvent<HTMLInputElement>) {
    const fichier = e.target.files?.[0];
    // Vidé à chaque choix : le même fichier peut être choisi de nouveau.
    e.target.value = '';
    if (!fichier) return;
    // Trop gros : refusé sans être lu.
    if (!tailleAcceptable(fichier.size)) {
      p.signalerErreur(fichier.size > TAILLE_MAX_IMAGE ? MESSAGE_IMAGE_TROP_VOLUMINEUSE : MESSAGE_IMAGE_ILLISIBLE);
      return;
    }
    let url: string | null;
    try {
      url = dataUrlImage(await lireOctetsFichier(fichier));
    } catch {
      url = null;
    }
    if (url === null) {
      p.signalerErreur(MESSAGE_IMAGE_ILLISIBLE);
      return;
    }
    await p.enregistrerStructure({ ...p.structure, [rangee.image]: url, [rangee.drapeau]: true }, MESSAGE_VISUEL_IMPORTE);
  }

  return (
    <div className="rangee-visuel" data-testid={`rangee-${rangee.cle}`}>
      <button type="button" className="bouton bouton--secondaire" data-testid={`btn-importer-${rangee.cle}`} onClick={() => selecteur.current?.click()}>
        {rangee.importer}
      </button>
      <input
        ref={selecteur}
        type="file"
        hidden
        accept="image/png,image/jpeg,image/webp"
        data-testid={`fichier-${rangee.cle}`}
        onChange={(e) => void choisir(e)}
      />
      <label className="case-visuel">
        <input
          type="checkbox"
          data-testid={`case-${rangee.cle}`}
          checked={active}
          onChange={(e) => void p.enregistrerStructure({ ...p.structure, [rangee.drapeau]: e.target.checked }, MESSAGE_IDENTITE_ENREGISTREE)}
        />
        {rangee.caseLibelle}
      </label>
      <span className="apercu-visuel" style={{ maxWidth: rangee.largeurMax }}>
        {image !== undefined && (
          <img src={image} alt={rangee.nomApercu} data-testid={`apercu-${rangee.cle}`} style={{ height: 34, maxWidth: rangee.largeurMax }} />
        )}
      </span>
    </div>
  );
}

export function SectionVisuels(p: ProprietesSectionVisuels) {
  return (
    <section className="section-parametres" id="param-visuels" aria-labelledby="titre-param-visuels">
      <h2 id="titre-param-visuels">Logo, signature et cachet client sur vos documents A4 (UNI-17)</h2>
      <div className="rangees-visuels">
        {RANGEES.map((r) => (
          <RangeeVisuel key={r.cle} rangee={r} {...p} />
        ))}
      </div>
      <div className="actions-parametres">
        <button
          type="button"
          className="bouton bouton--secondaire"
          data-testid="btn-retour-manuscrit"
          onClick={() => void p.enregistrerStructure({ ...p.structure, apposerSignature: false, apposerCachet: false }, MESSAGE_RETOUR_MANUSCRIT)}
        >
          Retour au manuscrit
        </button>
      </div>
    </section>
  );
}
