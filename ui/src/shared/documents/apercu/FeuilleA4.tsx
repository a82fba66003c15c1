// Une page A4 de l'aperçu, dessinée à sa taille réelle (794 × 1123 px en portrait) ; le zoom
// est l'affaire du dialogue. Bande de couleur, en-tête à trois colonnes, titre, tableau de la
// page, totaux et signature sur la dernière page, pied de page.
import type { CSSProperties } from 'react';
import { largeursColonnesApercu, styleCorps, styleEntete, styleTotaux, type StyleCellule } from '@/shared/documents/apercu/cellules-apercu';
import { indicateurPage } from '@/shared/documents/apercu/pagination-apercu';
import { dimensionsPage } from '@/shared/documents/apercu/zoom-apercu';
import type { DemandeDocumentA4, SorteDocumentModule } from '@/shared/documents/demande-document';
import { formatA4, LIBELLES_ORIENTATION_DOCUMENT, tailleA4Mm } from '@/shared/documents/geometrie-a4';
import { srcImageSure } from '@/shared/documents/image-sure';

export interface ProprietesFeuilleA4 {
  demande: DemandeDocumentA4;
  sorte: SorteDocumentModule;
  page: number;
  nombrePages: number;
  // Indices [début, fin[ des rangées de cette page dans le document.
  debut: number;
  fin: number;
  // Date de l'en-tête et de la signature (celle de la demande, sinon le jour).
  date: string;
}

const lignesNonVides = (texte: string) => texte.split(/\r?\n/).filter((l) => l.trim() !== '');

const css = (s: StyleCellule): CSSProperties => ({ textAlign: s.textAlign, verticalAlign: s.verticalAlign, padding: s.padding });

function Signature({ demande, date }: { demande: DemandeDocumentA4; date: string }) {
  const s = demande.structure;
  const signature = s.apposerSignature ? srcImageSure(s.signatureDataUrl) : undefined;
  const cachet = s.apposerCachet ? srcImageSure(s.cachetDataUrl) : undefined;
  const ville = s.villeSignature.trim() !== '' ? s.villeSignature : '________';
  const fonction = s.signataireFonction.trim() !== '' ? s.signataireFonction : 'Le Responsable';
  const nom = s.signataireNom.trim() !== '' ? [s.signataireTitre, s.signataireNom].map((t) => t.trim()).filter(Boolean).join(' ') : '';
  return (
    <div className="feuille-a4__signature" data-testid="apercu-signature">
      <p className="feuille-a4__fait-a">{`Fait à ${ville}, le ${date}`}</p>
      <p className="feuille-a4__fonction">{fonction}</p>
      {signature || cachet ? (
        <>
          <div className="feuille-a4__images">
            {signature && <img className="feuille-a4__image-signature" src={signature} alt="Signature" />}
            {cachet && <img className="feuille-a4__image-cachet" src={cachet} alt="Cachet" />}
          </div>
          <p className="feuille-a4__importee">Signature importée</p>
        </>
      ) : (
        <p className="feuille-a4__manuscrit">Signature et cachet</p>
      )}
      {nom !== '' && <p className="feuille-a4__signataire">{nom}</p>}
    </div>
  );
}

export function FeuilleA4({ demande, sorte, page, nombrePages, debut, fin, date }: ProprietesFeuilleA4) {
  const o = demande.orientation;
  const s = demande.structure;
  const dims = dimensionsPage(o);
  const derniere = page >= nombrePages;
  const logo = s.afficherLogo ? srcImageSure(s.logoDataUrl) : undefined;
  const reference = demande.reference ?? '';
  const largeurs = largeursColonnesApercu(demande);
  const n = demande.entetes.length;
  const totaux = derniere && demande.ligneTotaux && demande.ligneTotaux.length > 0 ? demande.ligneTotaux : null;
  const rangees = demande.lignes.slice(debut, fin);

  return (
    <div
      className={`feuille-a4 feuille-a4--${o}${sorte === 'fiche' ? ' feuille-a4--fiche' : ''}`}
      data-testid="apercu-feuille-a4"
      data-orientation={o}
      style={{ width: dims.largeur, minHeight: dims.hauteur }}
    >
      <div className="feuille-a4__bande" aria-hidden="true" />
      <header className="feuille-a4__entete">
        <div className="feuille-a4__organisme">
          <p className="feuille-a4__nom">{s.nomOrganisme}</p>
          {s.niveaux.filter((l) => l.trim() !== '').map((l, i) => (
            <p key={i}>{l}</p>
          ))}
        </div>
        <div className="feuille-a4__logo">{logo && <img src={logo} alt="Logo" />}</div>
        <div className="feuille-a4__mentions">
          {lignesNonVides(s.mentionsDroite).map((l, i) => (
            <p key={i}>{l}</p>
          ))}
          {reference !== '' && <p>{`Réf. : ${reference}`}</p>}
          <p>{`Date : ${date}`}</p>
          <p>{`Format : ${formatA4(o)}`}</p>
        </div>
      </header>
      <div className="feuille-a4__double-filet" aria-hidden="true" />
      <h3 className="feuille-a4__titre">{demande.titre.toLocaleUpperCase('fr-FR')}</h3>
      <p className="feuille-a4__sous-titre">
        {`Format ${LIBELLES_ORIENTATION_DOCUMENT[o]} (${tailleA4Mm(o)})${n > 0 ? ` · ${n} colonnes` : ''}`}
      </p>
      <table className="feuille-a4__table">
        <colgroup>
          {largeurs.map((l, i) => (
            <col key={i} style={{ width: l }} />
          ))}
        </colgroup>
        <thead>
          <tr>
            {demande.entetes.map((e, c) => (
              <th key={c} scope="col" style={css(styleEntete(demande, c))}>
                {e}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rangees.map((ligne, i) => {
            const r = debut + i;
            return (
              <tr key={r} className={r % 2 === 1 ? 'feuille-a4__rangee-paire' : undefined}>
                {demande.entetes.map((_e, c) => (
                  <td
                    key={c}
                    className={sorte === 'fiche' && (c === 0 || c === 2) ? 'feuille-a4__rubrique' : undefined}
                    style={css(styleCorps(demande, r, c))}
                  >
                    {ligne[c] ?? ''}
                  </td>
                ))}
              </tr>
            );
          })}
          {totaux && (
            <tr className="feuille-a4__totaux" data-testid="apercu-ligne-totaux">
              {demande.entetes.map((_e, c) => (
                <td key={c} style={css(styleTotaux(demande, c))}>
                  {totaux[c] ?? ''}
                </td>
              ))}
            </tr>
          )}
        </tbody>
      </table>
      {derniere && typeof demande.mentionFinale === 'string' && demande.mentionFinale.trim() !== '' && (
        <p className="feuille-a4__mention-finale" data-testid="apercu-mention-finale">
          {demande.mentionFinale}
        </p>
      )}
      {derniere && demande.signable && <Signature demande={demande} date={date} />}
      <footer className="feuille-a4__pied">
        <span>{s.nomOrganisme}</span>
        <strong>{`${formatA4(o)} · ${indicateurPage(page, nombrePages)}`}</strong>
      </footer>
    </div>
  );
}
