// Affichage des formulaires (deux curseurs appliqués aussitôt à tous les formulaires), boutons
// de la sauvegarde chiffrée et des exemples.
import { useRef, useState, type ChangeEvent } from 'react';
import { BORNES_ESPACEMENT, BORNES_HAUTEUR, defautsReglages, type ReglagesFormulaire } from '@/shared/affichage/reglages-formulaire';
import { lireTexteFichier } from '@/shared/fichiers/lire-fichier';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import { libelleCurseur, messageExemplesCrees, messageExemplesSupprimes } from '@/features/parametres/domain/messages-parametres';
import { MESSAGE_RESTAURATION_ECHOUEE } from '@/features/parametres/domain/phrase-sauvegarde';
import { DialogueEffacerExemples } from '@/features/parametres/components/DialogueEffacerExemples';
import { compterExemples } from '@/features/parametres/domain/compter-exemples';

// Au-delà, le fichier n'est pas lu : le cœur refuserait de toute façon une sauvegarde plus grosse.
export const TAILLE_MAX_FICHIER_SAUVEGARDE = 256 * 1024 * 1024;

export interface ProprietesSectionAffichage {
  telephone: boolean;
  reglages: ReglagesFormulaire;
  definirReglages(reglages: ReglagesFormulaire): void;
  source: Pick<SourceDonnees, 'genererExemples' | 'effacerExemples' | 'lireTable'>;
  rafraichirCompteurs(): Promise<void>;
  definirMessage(message: string, erreur?: boolean): void;
  ouvrirExport(): void;
  ouvrirImport(fichierTexte: string): void;
}

interface ProprietesCurseur {
  // Sert aussi d'id de test.
  id: string;
  libelle: string;
  bornes: readonly [number, number];
  valeur: number;
  surChanger(valeur: number): void;
}

function Curseur({ id, libelle, bornes, valeur, surChanger }: ProprietesCurseur) {
  return (
    <div className="champ champ--curseur">
      <label htmlFor={id}>{libelle}</label>
      <input
        id={id}
        data-testid={id}
        type="range"
        min={bornes[0]}
        max={bornes[1]}
        step={1}
        value={valeur}
        onChange={(e) => surChanger(Number(e.target.value))}
      />
    </div>
  );
}

export function SectionAffichage(p: ProprietesSectionAffichage) {
  const [exemplesEnCours, setExemplesEnCours] = useState(false);
  const selecteur = useRef<HTMLInputElement>(null);
  const { hauteurChampPx: hauteur, espacementLibellePx: ecart } = p.reglages;

  // Nombre de fiches d'exemple à confirmer avant l'effacement ; null : pas de question posée.
  const [aEffacer, setAEffacer] = useState<number | null>(null);

  async function demanderEffacement() {
    setExemplesEnCours(true);
    const n = await compterExemples(p.source);
    setExemplesEnCours(false);
    if (!n.ok) {
      p.definirMessage(n.message, true);
      return;
    }
    // Rien à effacer : rien de destructeur, le cœur le dit.
    if (n.valeur === 0) await exemples(false);
    else setAEffacer(n.valeur);
  }

  async function exemples(generer: boolean) {
    setAEffacer(null);
    setExemplesEnCours(true);
    const r = generer ? await p.source.genererExemples() : await p.source.effacerExemples();
    setExemplesEnCours(false);
    if (r.ok) p.definirMessage(generer ? messageExemplesCrees(r.valeur) : messageExemplesSupprimes(r.valeur));
    else p.definirMessage(r.message, true);
    await p.rafraichirCompteurs();
  }

  async function choisirSauvegarde(e: ChangeEvent<HTMLInputElement>) {
    const fichier = e.target.files?.[0];
    e.target.value = '';
    if (!fichier) return;
    if (fichier.size > TAILLE_MAX_FICHIER_SAUVEGARDE) {
      p.definirMessage(MESSAGE_RESTAURATION_ECHOUEE, true);
      return;
    }
    let texte: string;
    try {
      texte = await lireTexteFichier(fichier);
    } catch {
      p.definirMessage(MESSAGE_RESTAURATION_ECHOUEE, true);
      return;
    }
    p.ouvrirImport(texte);
  }

  return (
    <section className="section-parametres" id="param-affichage" aria-labelledby="titre-param-affichage">
      <h2 id="titre-param-affichage">Affichage des formulaires, sauvegardes chiffrées et exemples</h2>
      <div className="grille-parametres">
        <Curseur
          id="slider-hauteur-champs"
          libelle={libelleCurseur('Hauteur', hauteur, p.telephone)}
          bornes={BORNES_HAUTEUR}
          valeur={hauteur}
          surChanger={(v) => p.definirReglages({ ...p.reglages, hauteurChampPx: v })}
        />
        <Curseur
          id="slider-espacement-libelle"
          libelle={libelleCurseur('Écart libellé', ecart, p.telephone)}
          bornes={BORNES_ESPACEMENT}
          valeur={ecart}
          surChanger={(v) => p.definirReglages({ ...p.reglages, espacementLibellePx: v })}
        />
      </div>
      <div className="carte-apercu-form" data-testid="apercu-reglages-form">
        <h3>Aperçu immédiat (mémorisé pour votre compte)</h3>
        <div className="champ">
          <label htmlFor="apercu-exemple-libelle">Exemple de libellé</label>
          <input
            id="apercu-exemple-libelle"
            readOnly
            value={p.telephone ? 'Saisie 40 dp / 2 dp — compacte et confortable' : 'Saisie confortable 16 px — hauteur et espacement appliqués'}
          />
        </div>
      </div>
      <div className="actions-parametres">
        <button type="button" className="bouton bouton--secondaire" data-testid="btn-reset-reglages-form" onClick={() => p.definirReglages(defautsReglages(p.telephone))}>
          {p.telephone ? 'Rétablir par défaut (40 dp / 2 dp)' : 'Rétablir les valeurs par défaut'}
        </button>
      </div>
      <div className="actions-parametres">
        <button type="button" className="bouton bouton--primaire" data-testid="btn-exporter-sauvegarde" onClick={p.ouvrirExport}>
          Exporter sauvegarde AES-256-GCM
        </button>
        <button type="button" className="bouton bouton--secondaire" data-testid="btn-restaurer-sauvegarde" onClick={() => selecteur.current?.click()}>
          Restaurer sauvegarde
        </button>
        <input ref={selecteur} type="file" hidden accept="application/json,.json" data-testid="fichier-sauvegarde" onChange={(e) => void choisirSauvegarde(e)} />
      </div>
      <div className="actions-parametres">
        <button type="button" className="bouton bouton--secondaire" data-testid="btn-generer-exemples" disabled={exemplesEnCours} onClick={() => void exemples(true)}>
          Générer des exemples
        </button>
        <button type="button" className="bouton bouton--secondaire" data-testid="btn-effacer-exemples" disabled={exemplesEnCours} onClick={() => void demanderEffacement()}>
          Effacer les exemples
        </button>
      </div>
      {aEffacer !== null && <DialogueEffacerExemples nombre={aEffacer} surAnnuler={() => setAEffacer(null)} surConfirmer={() => void exemples(false)} />}
    </section>
  );
}
