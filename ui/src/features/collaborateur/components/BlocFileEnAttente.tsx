// Sous l'écran « Rejoindre l'équipe » : les changements qui attendent sur cet appareil. Ils
// partent une fois connecté ; faits à une autre adresse du poste, ils sont signalés. Si le
// poste a changé d'adresse, ils peuvent être emportés vers la nouvelle, ou exportés en paquet
// de synchronisation : jamais abandonnés en silence.
import { useId, useState } from 'react';
import type { MutationWifi } from '@/features/collaborateur/domain/file-hors-ligne';
import { adresseTransfert, originesEtrangeres, paquetDeLaFile } from '@/features/collaborateur/domain/transfert-file';
import { texteVersBase64 } from '@/shared/fichiers/encoder-texte';
import { enregistrerFichierLocal } from '@/shared/fichiers/fichiers-page';
import { Icone } from '@/shared/icone/Icone';

export interface ProprietesBlocFile {
  file: readonly MutationWifi[];
  origine: string;
  // Dépendances, remplacées dans les essais.
  naviguer?: (adresse: string) => void;
  maintenant?: () => Date;
}

export function BlocFileEnAttente(p: ProprietesBlocFile) {
  const id = useId();
  const [adresse, setAdresse] = useState('');
  const [message, setMessage] = useState<{ texte: string; erreur: boolean } | null>(null);
  if (p.file.length === 0) return null;
  const etrangeres = originesEtrangeres(p.file, p.origine);

  async function exporter() {
    const { nomFichier, texte } = paquetDeLaFile(p.file, (p.maintenant ?? (() => new Date()))(), 'collaborateur');
    const r = await enregistrerFichierLocal({ nomFichier, typeMedia: 'application/json', contenuBase64: texteVersBase64(texte) });
    setMessage(r.ok ? { texte: r.valeur.message, erreur: false } : { texte: r.message, erreur: true });
  }

  function transferer() {
    const cible = adresseTransfert(adresse, p.file);
    if (!cible) {
      setMessage({ texte: "Saisissez la nouvelle adresse du poste maître (par exemple le lien d'invitation reçu).", erreur: true });
      return;
    }
    (p.naviguer ?? ((a) => window.location.assign(a)))(cible);
  }

  return (
    <section className="bloc-file-wifi" data-testid="bloc-file-wifi" aria-labelledby={`${id}-titre`}>
      <h2 id={`${id}-titre`}>
        <Icone nom="alerte" taille={18} /> {p.file.length} opération(s) en attente sur cet appareil
      </h2>
      <p data-testid="texte-file-wifi">
        {etrangeres.length > 0
          ? `Ces modifications ont été faites à l'adresse ${etrangeres.join(', ')} : le poste maître a changé d'adresse. Connectez-vous ici, elles seront envoyées aussitôt.`
          : 'Elles seront envoyées au poste maître dès votre connexion.'}
      </p>
      <p>Si le poste maître a changé d'adresse, ouvrez la nouvelle avec vos modifications :</p>
      <div className="champ">
        <label htmlFor={`${id}-adresse`}>Nouvelle adresse ou lien d'invitation</label>
        <input
          id={`${id}-adresse`}
          data-testid="input-nouvelle-adresse-wifi"
          inputMode="url"
          autoCapitalize="none"
          placeholder="http://192.168.1.20:47820"
          value={adresse}
          onChange={(e) => setAdresse(e.target.value)}
        />
      </div>
      <button type="button" className="bouton bouton--primaire" data-testid="btn-transferer-file-wifi" onClick={transferer}>
        <Icone nom="partage" taille={16} />
        Ouvrir la nouvelle adresse avec mes modifications
      </button>
      <button type="button" className="bouton bouton--secondaire" data-testid="btn-exporter-file-wifi" onClick={() => void exporter()}>
        <Icone nom="exporter" taille={16} />
        Exporter en paquet de synchronisation (.json)
      </button>
      {message && (
        <p className={message.erreur ? 'message-erreur' : 'message-succes'} role={message.erreur ? 'alert' : 'status'}>
          {message.texte}
        </p>
      )}
    </section>
  );
}
