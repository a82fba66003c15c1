// « À propos » : le produit, sa version et son éditeur ; toutes les images sont dans
// l'application (aucun réseau).
import { EDITEUR } from '@/shared/editeur/editeur';
import { FINALITE_PRODUIT, NOM_PRODUIT, VERSION_PRODUIT } from '@/shared/produit';

export function EcranAPropos() {
  const { signataire } = EDITEUR;
  return (
    <section className="ecran-apropos" data-testid="ecran-apropos">
      <div className="apropos-entete">
        <img className="apropos-logo-produit" src="./favicon.svg" alt={NOM_PRODUIT} width={58} height={58} />
        <span className="apropos-plaque-editeur">
          <img src={EDITEUR.logo} alt={EDITEUR.nom} height={40} data-testid="logo-editeur" />
        </span>
        <div>
          <h1>À propos — {NOM_PRODUIT}</h1>
          <p className="texte-doux">Version publique {VERSION_PRODUIT}</p>
        </div>
      </div>

      <p className="apropos-finalite">{FINALITE_PRODUIT}</p>

      <dl className="apropos-lignes">
        <div>
          <dt>Version publique :</dt>
          <dd>{VERSION_PRODUIT}</dd>
        </div>
        <div>
          <dt>Assistance officielle KORVAN (WhatsApp) :</dt>
          <dd>{EDITEUR.assistanceWhatsApp}</dd>
        </div>
        <div>
          <dt>Portail officiel :</dt>
          <dd>{EDITEUR.siteWeb}</dd>
        </div>
      </dl>

      <hr className="apropos-regle" />

      <div className="carte-editeur">
        <p className="carte-editeur__titre">Éditeur officiel</p>
        <p className="carte-editeur__slogan">{EDITEUR.slogan}</p>
        <div className="bloc-signature">
          <p className="bloc-signature__pour">POUR {EDITEUR.nom}</p>
          <p className="bloc-signature__titre">{signataire.titre}</p>
          <div className="bloc-signature__visuels">
            <img className="bloc-signature__signature" src={signataire.signature} alt="Signature" data-testid="signature-editeur" />
            <img className="bloc-signature__cachet" src={signataire.cachet} alt="Cachet" width={98} height={98} data-testid="cachet-editeur" />
          </div>
          <span className="bloc-signature__filet" />
          <p className="bloc-signature__nom">{signataire.nom}</p>
        </div>
      </div>
    </section>
  );
}
