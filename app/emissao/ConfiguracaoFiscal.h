// The fiscal component and the receipt printer as this program runs them:
// the settings fixed when they are created, AjustarNFCe (the start-up set-up
// from the emitter record and the program folder), the certificate from the
// emitter's PKCS#12 file, and the folders of the component under the
// program folder. Widget-free, so the command line configures a component
// from a program folder exactly as the main window does.
#pragma once

#include <QString>

namespace balcao {
class TComponenteNFe;
class TNFeDANFEFR;
}  // namespace balcao

namespace balcao::app {

class TTabela;

// The settings given to the component when it is created (before
// AjustarNFCe): model NFC-e, layout 4.00, QR code 2.00, state "SP",
// production, TLS 1.2, 15 s before the first receipt query adjusted by the
// status answers. The portable OpenSSL/xmlsec backends take the place of the
// Windows ones.
void FixarConfiguracaoComponente(TComponenteNFe& componente);

// The receipt printer's fixed settings. The template is the program's
// DANFeNFCe.xml (the program folder's, else the one installed beside the
// executable).
void FixarConfiguracaoDANFE(TNFeDANFEFR& danfe, const QString& pastaPrograma);

// The start-up set-up, in ten steps: saving on, PathSalvar GERADAS and
// PathSchemas SCHEMAS under `pastaPrograma` with the emitter's schema package
// (`pacote_schemas`; empty, as without a record: the files straight in
// SCHEMAS), state (when not empty) and
// environment (any non-zero `ambiente` is homologation) from the emitter,
// layout 4.00, CSC id and CSC (opened from its protected form) trimmed,
// document saving by emission month, and the folders Transmitidas,
// Canceladas and Inutilizados. With no emitter record (table closed or
// empty) the emitter's steps are skipped and the rest still run, so the
// folders are always the program's. The folders are created, and SCHEMAS
// is filled from the installed schema package when it has no schema yet.
// Raises ESegredo when the stored CSC cannot be opened.
void AjustarNFCe(TComponenteNFe& componente, const TTabela& emitente, const QString& pastaPrograma);

// The certificate of the emitter record: its PKCS#12 file `arquivo_pfx`
// (a relative name is taken under the program folder) with the password
// `senha_pfx` (opened from its protected form); without a file, the
// system-store serial `certificado`. Nothing when the record has neither.
void AjustarCertificado(TComponenteNFe& componente, const TTabela& emitente,
                        const QString& pastaPrograma);

// AjustarNFCe, then the certificate, then, when the folder is in training,
// the training guard (homologation, the simulator's endpoint table, loopback
// only). The guard is applied even when an earlier step fails (the failure
// is raised after it).
void AjustarDaPasta(TComponenteNFe& componente, const TTabela& emitente,
                    const QString& pastaPrograma);

// What a program folder configures: the fixed settings, then AjustarDaPasta
// with the emitter record of `pastaPrograma`/dados/emitente.xml when it
// exists. Used by the command line's --pasta.
void ConfigurarDaPasta(TComponenteNFe& componente, const QString& pastaPrograma);

// The folder of the running executable (not BALCAO_HOME): where the
// installed files (SCHEMAS, DANFeNFCe.xml, sefaz-sim) sit beside the program.
QString PastaExecutavel();

// Creates GERADAS, SCHEMAS, Transmitidas, Canceladas and Inutilizados under
// the program folder; a SCHEMAS without any .xsd file receives a copy of the
// installed package, and each installed package folder (PL_...) it lacks is
// copied into it. Raises std::runtime_error when a folder cannot be made.
void CriarPastasFiscais(const QString& pastaPrograma);

}  // namespace balcao::app
