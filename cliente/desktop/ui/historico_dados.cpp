/*
 * Keeps a transaction history in compact form and answers questions about it. Montador turns each
 * transaction into a fixed Linha, plus a text entry for each field that is not lower-case hex. Its
 * fechar closes a Bloco and writes the block's signature and hash bytes to Frio, a per-entry
 * record store held in an unnamed file or else in memory. Historico chains the blocks in order and
 * rebuilds full transactions from them and from Frio. Agenda maps counterparty addresses to
 * contact names, and Filtrar walks a range of entries to list those a Filtro accepts.
 */
#include "ui/historico_dados.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "comum/texto.h"
#include "comum/texto_exibicao.h"
#include "wallet/arquivos.h"
#include "wallet/storage.h"

namespace ui::historico {
namespace {

constexpr char kDigitos[] = "0123456789abcdef";

// The bytes of `texto` when it is exactly their lower-case hexadecimal form: the only form
// kept as bytes, since it is the only one that can be written back as it came.
bool deHexMinusculo(std::string_view texto, std::span<std::uint8_t> destino) {
    // For example, "0a" decodes to one byte, while "0A" is refused before decoding and stays text.
    return std::none_of(texto.begin(), texto.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) &&
           vobrix::texto::DeHexExato(texto, destino);
}

// Lower-case hexadecimal of `dados` into `destino` (twice as long), without allocating: the
// filter writes every row's address this way.
void paraHex(std::span<const std::uint8_t> dados, char* destino) {
    // Each byte gives two digits, high nibble first: 0x3c becomes '3' then 'c'.
    for (std::size_t i = 0; i < dados.size(); ++i) {
        destino[2 * i] = kDigitos[dados[i] >> 4];
        destino[2 * i + 1] = kDigitos[dados[i] & 15];
    }
}

// How an address is looked up in the book and among the filter's contacts: the 33 bytes of
// an address in hexadecimal of either case, else the text itself.
std::string chaveEndereco(std::string_view endereco) {
    // Hex of either case gives the byte key, so an address written in upper case finds the same
    // entry as its lower-case form. Anything else is its own text key.
    std::array<unsigned char, kBytesEndereco> bytes{};
    if (vobrix::texto::DeHexExato(endereco, bytes)) return std::string(bytes.begin(), bytes.end());
    return std::string(endereco);
}

std::string chaveContraparte(const Historico& h, std::size_t i) {
    const Linha& l = h.linha(i);
    // A row kept as bytes already holds the key chaveEndereco would make from its hex. A text row
    // goes through chaveEndereco, so an upper-case hex text still meets the byte key.
    if (l.forma(Campo::Contraparte) == Forma::Hex) return std::string(l.contraparte.begin(), l.contraparte.end());
    return chaveEndereco(h.contraparte(i));
}

}  // namespace

// --- Bloco ----------------------------------------------------------------------------------

std::string_view Bloco::texto(std::size_t linha, Campo campo) const {
    const auto antes = [](const Texto& t, std::pair<std::size_t, Campo> chave) {
        return std::pair<std::size_t, Campo>(t.linha, t.campo) < chave;
    };
    // This binary search needs textos sorted by (linha, campo), and Montador appends rows in
    // increasing linha. A missing text comes back as an empty view.
    auto it = std::lower_bound(textos.begin(), textos.end(), std::pair(linha, campo), antes);
    if (it == textos.end() || it->linha != linha || it->campo != campo) return {};
    return it->texto;
}

// --- Frio -----------------------------------------------------------------------------------

std::shared_ptr<Frio> Frio::Criar(const std::string& diretorio) {
    std::shared_ptr<Frio> frio(new Frio);
    if (diretorio.empty()) return frio;
    wallet::arquivos::CriarDiretorios(diretorio, 0700);
    // An unnamed file: nothing to clean up after a crash, nothing another program can open.
    int fd = ::open(diretorio.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // File systems without unnamed files: a named one, unlinked at once.
        std::string modelo = wallet::arquivos::JuntarCaminho(diretorio, ".historico-XXXXXX");
        fd = ::mkostemp(modelo.data(), O_CLOEXEC);
        // The descriptor stays usable after unlink, and the data lives until the destructor closes
        // it.
        if (fd >= 0) (void)::unlink(modelo.c_str());
    }
    // Only an open descriptor switches the store to the file. With no directory, or when neither
    // kind of file could be made, records end up in memoria_ through gravar.
    if (fd >= 0) {
        frio->fd_ = fd;
        frio->usandoMemoria_ = false;
    }
    return frio;
}

Frio::~Frio() {
    if (fd_ >= 0) ::close(fd_);
}

void Frio::gravar(std::size_t primeiro, std::span<const std::uint8_t> registros) {
    std::lock_guard trava(trava_);
    if (!usandoMemoria_) {
        // Entry primeiro's record starts at primeiro × kTamanhoRegistro, so the file is a flat
        // array indexed by entry.
        const auto deslocamento = static_cast<off_t>(primeiro * kTamanhoRegistro);
        std::size_t escrito = 0;
        while (escrito < registros.size()) {
            const ssize_t n = ::pwrite(fd_, registros.data() + escrito, registros.size() - escrito,
                                       deslocamento + static_cast<off_t>(escrito));
            // EINTR retries the write; any other error, or a write of zero bytes, stops the loop.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            escrito += static_cast<std::size_t>(n);
        }
        if (escrito == registros.size()) return;
        // A full disk: this block and the rest stay in memory; what the file holds is still read from it.
        usandoMemoria_ = true;
        // From here every later block is appended to memoria_ in arrival order, so memory record k
        // is entry inicioMemoria_ + k. This needs blocks to be written contiguously, which
        // Montador::fechar provides. Entries before inicioMemoria_ are still read from the file.
        inicioMemoria_ = primeiro;
    }
    memoria_.insert(memoria_.end(), registros.begin(), registros.end());
}

bool Frio::ler(std::size_t i, std::span<std::uint8_t, kTamanhoRegistro> destino) const {
    {
        std::lock_guard trava(trava_);
        // Entries from inicioMemoria_ on are read from memory, and one not yet written there gives
        // false.
        if (usandoMemoria_ && i >= inicioMemoria_) {
            const std::size_t inicio = (i - inicioMemoria_) * kTamanhoRegistro;
            if (inicio + kTamanhoRegistro > memoria_.size()) return false;
            std::memcpy(destino.data(), memoria_.data() + inicio, kTamanhoRegistro);
            return true;
        }
    }
    // pread takes its own offset, so this part runs outside the lock. A read past the end of the
    // file, such as an entry never written, gives false.
    if (fd_ < 0) return false;
    std::size_t lido = 0;
    while (lido < kTamanhoRegistro) {
        const ssize_t n = ::pread(fd_, destino.data() + lido, kTamanhoRegistro - lido,
                                  static_cast<off_t>(i * kTamanhoRegistro + lido));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        lido += static_cast<std::size_t>(n);
    }
    return true;
}

bool Frio::emArquivo() const {
    // gravar can switch the store to memory at any time, hence the lock.
    std::lock_guard trava(trava_);
    return !usandoMemoria_;
}

// --- Historico ------------------------------------------------------------------------------

Historico::Historico(std::string proprio, std::shared_ptr<const Frio> frio)
    : proprio_(std::move(proprio)), frio_(std::move(frio)) {}

void Historico::acrescentar(BlocoPtr bloco) {
    // Blocks are expected in order, each with inicio equal to the size so far; localizar depends
    // on this. ModeloHistorico checks it before calling.
    if (!bloco || bloco->linhas.empty()) return;
    tamanho_ += bloco->linhas.size();
    blocos_.push_back(std::move(bloco));
}

// Needs at least one block and i below tamanho(); otherwise std::prev steps before begin. For
// blocks starting at 0, 100 and 250 and i = 120, upper_bound lands on the block at 250, and prev
// gives the block at 100 with offset 20.
std::pair<const Bloco*, std::size_t> Historico::localizar(std::size_t i) const {
    // The block whose start is the last one at or before i.
    auto it = std::upper_bound(blocos_.begin(), blocos_.end(), i,
                               [](std::size_t indice, const BlocoPtr& b) { return indice < b->inicio; });
    const Bloco* b = std::prev(it)->get();
    return {b, i - b->inicio};
}

const Linha& Historico::linha(std::size_t i) const {
    const auto [b, j] = localizar(i);
    return b->linhas[j];
}

std::string Historico::contraparte(std::size_t i) const {
    const auto [b, j] = localizar(i);
    const Linha& l = b->linhas[j];
    // A Vazio counterparty gives an empty string.
    switch (l.forma(Campo::Contraparte)) {
        case Forma::Hex: return vobrix::texto::ParaHex(l.contraparte);
        case Forma::Texto: return std::string(b->texto(j, Campo::Contraparte));
        case Forma::Vazio: break;
    }
    return {};
}

// Gives the own address when the row was sent from it, and the counterparty otherwise.
std::string Historico::de(std::size_t i) const { return linha(i).deProprio() ? proprio_ : contraparte(i); }

std::string Historico::para(std::size_t i) const {
    const auto [b, j] = localizar(i);
    const Linha& l = b->linhas[j];
    // For a row sent by the wallet, the receiver is the counterparty, and a send to itself yields
    // the own address there. For a received row, the receiver is the own address. For neither, it
    // is the receiver kept as Outro text, empty if none was stored.
    if (l.deProprio()) return contraparte(i);
    if (l.recebida()) return proprio_;
    return std::string(b->texto(j, Campo::Outro));
}

bloco::TransacaoHistorico Historico::completa(std::size_t i) const {
    const auto [b, j] = localizar(i);
    const Linha& l = b->linhas[j];
    bloco::TransacaoHistorico tx{.De = de(i),
                                 .Para = para(i),
                                 .Valor = l.valor,
                                 .Taxa = l.taxa,
                                 .Nonce = l.nonce,
                                 .Assinatura = {},
                                 .BlocoAltura = l.blocoAltura,
                                 .Timestamp = l.timestamp,
                                 .BlocoHash = {},
                                 .Confirmada = l.confirmada()};
    // The cold record is read only when some field is held as bytes: the signature comes from its
    // leading bytes, the hash from its trailing ones. With no store, or a failed read, those
    // fields stay empty.
    const bool assinaturaHex = l.forma(Campo::Assinatura) == Forma::Hex;
    const bool hashHex = l.forma(Campo::BlocoHash) == Forma::Hex;
    if (assinaturaHex || hashHex) {
        std::array<std::uint8_t, Frio::kTamanhoRegistro> registro{};
        if (frio_ && frio_->ler(i, registro)) {
            if (assinaturaHex) tx.Assinatura = vobrix::texto::ParaHex(std::span(registro).first<kBytesAssinatura>());
            if (hashHex) tx.BlocoHash = vobrix::texto::ParaHex(std::span(registro).last<kBytesHash>());
        }
    }
    // Text forms come from the block, and a Vazio field stays empty.
    if (l.forma(Campo::Assinatura) == Forma::Texto) tx.Assinatura = b->texto(j, Campo::Assinatura);
    if (l.forma(Campo::BlocoHash) == Forma::Texto) tx.BlocoHash = b->texto(j, Campo::BlocoHash);
    return tx;
}

// --- Montador -------------------------------------------------------------------------------

Montador::Montador(std::string proprio, std::shared_ptr<Frio> frio)
    : proprio_(std::move(proprio)), frio_(std::move(frio)) {}

void Montador::adicionar(const bloco::TransacaoHistorico& tx) {
    Linha l;
    l.valor = tx.Valor;
    l.taxa = tx.Taxa;
    l.nonce = tx.Nonce;
    l.blocoAltura = tx.BlocoAltura;
    l.timestamp = tx.Timestamp;
    // Direction comes from exact text comparison with the own address. With own address A, De=A
    // Para=B sets kDeProprio and makes B the counterparty. De=B Para=A sets kRecebida with
    // counterparty B. De=A Para=A sets both flags.
    const bool deProprio = tx.De == proprio_;
    const bool recebida = tx.Para == proprio_;
    l.marcas = static_cast<std::uint8_t>((recebida ? Linha::kRecebida : 0) | (deProprio ? Linha::kDeProprio : 0) |
                                         (tx.Confirmada ? Linha::kConfirmada : 0));
    const auto linha = static_cast<std::uint32_t>(atual_.linhas.size());
    // An empty text is not stored and leaves the field as Vazio. Every stored text carries this
    // row's index within the block.
    const auto guardarTexto = [&](Campo campo, std::string_view texto) {
        if (texto.empty()) return;  // Forma::Vazio
        l.definirForma(campo, Forma::Texto);
        atual_.textos.push_back({linha, campo, std::string(texto)});
    };

    const std::string& contraparte = deProprio ? tx.Para : tx.De;
    if (deHexMinusculo(contraparte, l.contraparte)) {
        l.definirForma(Campo::Contraparte, Forma::Hex);
    } else {
        guardarTexto(Campo::Contraparte, contraparte);
    }
    // Neither side is the own address (a node's odd answer): the receiver is kept too.
    if (!deProprio && !recebida) guardarTexto(Campo::Outro, tx.Para);

    // One record is added per row, even when neither field is hex, so entry i sits at record i in
    // Frio, with the signature at the front and the hash at the back.
    std::array<std::uint8_t, Frio::kTamanhoRegistro> registro{};
    if (deHexMinusculo(tx.Assinatura, std::span(registro).first<kBytesAssinatura>())) {
        l.definirForma(Campo::Assinatura, Forma::Hex);
    } else {
        std::fill_n(registro.begin(), kBytesAssinatura, 0);
        guardarTexto(Campo::Assinatura, tx.Assinatura);
    }
    if (deHexMinusculo(tx.BlocoHash, std::span(registro).last<kBytesHash>())) {
        l.definirForma(Campo::BlocoHash, Forma::Hex);
    } else {
        guardarTexto(Campo::BlocoHash, tx.BlocoHash);
    }
    // registros_ grows in step with atual_.linhas until fechar writes it at the block's first
    // entry.
    registros_.insert(registros_.end(), registro.begin(), registro.end());
    atual_.linhas.push_back(l);
}

BlocoPtr Montador::fechar() {
    // An empty block gives nullptr, which Historico::acrescentar ignores.
    if (atual_.linhas.empty()) return nullptr;
    // Records reach Frio before the block is handed out, so completa can read them once the block
    // is in a Historico.
    if (frio_) frio_->gravar(atual_.inicio, registros_);
    registros_.clear();
    auto bloco = std::make_shared<Bloco>();
    bloco->inicio = atual_.inicio;
    bloco->linhas = std::move(atual_.linhas);
    bloco->linhas.shrink_to_fit();
    bloco->textos = std::move(atual_.textos);
    atual_ = Bloco{};
    // The next block starts right after this one: a block from 0 with 500 rows makes the next one
    // start at 500.
    atual_.inicio = bloco->inicio + bloco->linhas.size();
    return bloco;
}

// --- Agenda ---------------------------------------------------------------------------------

Agenda::Agenda(const std::vector<wallet::Contato>& contatos) {
    entradas_.reserve(contatos.size());
    for (const wallet::Contato& c : contatos) {
        // The full name is kept beside a display form limited to kMaximoCaracteresNome; nome gives
        // the display form, nomeCompleto the full name.
        entradas_.push_back({c.Nome, vobrix::TextoExibivel(c.Nome, kMaximoCaracteresNome), c.Endereco});
        // try_emplace keeps the first contact when two share an address key, whatever their hex
        // case.
        porEndereco_.try_emplace(chaveEndereco(c.Endereco), entradas_.size() - 1);
    }
}

const Agenda::Entrada* Agenda::achar(const Historico& h, std::size_t i) const {
    // An empty book, or a row without a counterparty, finds nothing without building a key.
    if (porEndereco_.empty()) return nullptr;
    if (h.linha(i).forma(Campo::Contraparte) == Forma::Vazio) return nullptr;
    auto it = porEndereco_.find(chaveContraparte(h, i));
    return it == porEndereco_.end() ? nullptr : &entradas_[it->second];
}

const std::string* Agenda::nome(const Historico& h, std::size_t i) const {
    const Entrada* e = achar(h, i);
    return e != nullptr ? &e->exibivel : nullptr;
}

const std::string* Agenda::nomeCompleto(const Historico& h, std::size_t i) const {
    const Entrada* e = achar(h, i);
    return e != nullptr ? &e->nome : nullptr;
}

// --- Filtro ---------------------------------------------------------------------------------

std::optional<std::vector<std::uint32_t>> Filtrar(const Historico& h, const Filtro& filtro, std::size_t de,
                                                 std::size_t ate, std::stop_token parar) {
    // ate is capped at the history's size. An empty or reversed range gives an empty list, since
    // nullopt is given only on cancellation.
    ate = std::min(ate, h.tamanho());
    std::vector<std::uint32_t> aceitas;
    if (de >= ate) return aceitas;

    // The fragment as a whole, or as the two ends of a shortened address.
    std::string_view fragmento = filtro.fragmento;
    std::string_view comeco;
    std::string_view fim;
    bool pontas = false;
    // For example, "02a1...f6a7" gives comeco "02a1" and fim "f6a7". An address then has to start
    // and end with them and be at least 8 characters long, so the two ends cannot overlap. Without
    // "..." the test is a plain substring search.
    if (const auto reticencias = fragmento.find("..."); reticencias != std::string_view::npos) {
        pontas = true;
        comeco = fragmento.substr(0, reticencias);
        fim = fragmento.substr(reticencias + 3);
    }
    const auto contem = [&](std::string_view endereco) {
        if (pontas) {
            return endereco.size() >= comeco.size() + fim.size() && endereco.starts_with(comeco) &&
                   endereco.ends_with(fim);
        }
        return endereco.find(fragmento) != std::string_view::npos;
    };

    std::vector<Endereco> contatosBytes;
    std::vector<std::string> contatosTexto;
    // Contacts that decode as hex are compared as bytes and sorted for binary search; the rest are
    // compared by exact text.
    for (const std::string& c : filtro.contatos) {
        Endereco bytes{};
        if (vobrix::texto::DeHexExato(c, bytes)) {
            contatosBytes.push_back(bytes);
        } else {
            contatosTexto.push_back(c);
        }
    }
    std::sort(contatosBytes.begin(), contatosBytes.end());
    const auto ehContato = [&](const Endereco* bytes, std::string_view texto) {
        // Rows kept as bytes are searched directly. A text counterparty is decoded first, so an
        // upper-case hex text matches a byte contact. Other text must equal a contact's text
        // exactly.
        if (bytes != nullptr) return std::binary_search(contatosBytes.begin(), contatosBytes.end(), *bytes);
        Endereco convertido{};
        if (vobrix::texto::DeHexExato(texto, convertido)) {
            return std::binary_search(contatosBytes.begin(), contatosBytes.end(), convertido);
        }
        return std::find(contatosTexto.begin(), contatosTexto.end(), texto) != contatosTexto.end();
    };

    // Only a non-empty fragment brings in the address tests, and contatos are consulted only then.
    // With an empty fragment, only the direction counts.
    const bool porTexto = !filtro.fragmento.empty();
    std::array<char, 2 * kBytesEndereco> hexContraparte{};
    std::size_t i = de;
    auto [bloco, j] = h.localizar(de);
    const auto& blocos = h.blocos();
    // localizar gives the block and offset of de. The linear search finds that block's position so
    // the loop can step to the next block without calling localizar for every row.
    auto proximo = std::find_if(blocos.begin(), blocos.end(), [b = bloco](const BlocoPtr& p) { return p.get() == b; });
    while (i < ate) {
        // Cancellation is checked every 4096 entries, when i's low 12 bits are zero, and gives
        // nullopt rather than a partial list.
        if ((i & 4095) == 0 && parar.stop_requested()) return std::nullopt;
        const Linha& l = bloco->linhas[j];
        // Todas keeps every row, Recebidas keeps received rows, and any other direction keeps rows
        // that were not received.
        bool aceita = filtro.direcao == Direcao::Todas || (filtro.direcao == Direcao::Recebidas) == l.recebida();
        if (aceita && porTexto) {
            aceita = false;
            switch (l.forma(Campo::Contraparte)) {
                case Forma::Hex:
                    // The byte counterparty is written as lower-case hex into a fixed buffer, so
                    // matching allocates nothing per row.
                    paraHex(l.contraparte, hexContraparte.data());
                    aceita = contem(std::string_view(hexContraparte.data(), hexContraparte.size())) ||
                             (!filtro.contatos.empty() && ehContato(&l.contraparte, {}));
                    break;
                case Forma::Texto: {
                    const std::string_view texto = bloco->texto(j, Campo::Contraparte);
                    // The text is lowered to ASCII lower case before the fragment test.
                    aceita = contem(vobrix::texto::MinusculasAscii(texto)) || (!filtro.contatos.empty() && ehContato(nullptr, texto));
                    break;
                }
                case Forma::Vazio: break;
            }
            // The receiver kept as Outro is tried only when the counterparty did not match.
            if (!aceita && l.forma(Campo::Outro) == Forma::Texto) {
                const std::string_view outro = bloco->texto(j, Campo::Outro);
                aceita = contem(vobrix::texto::MinusculasAscii(outro)) || (!filtro.contatos.empty() && ehContato(nullptr, outro));
            }
        }
        if (aceita) aceitas.push_back(static_cast<std::uint32_t>(i));
        ++i;
        // Blocks are contiguous, so when j runs past a block's last row the next block starts at
        // i. The i < ate guard keeps proximo from moving past the last block at the end of the
        // range.
        if (++j == bloco->linhas.size() && i < ate) {
            ++proximo;
            bloco = proximo->get();
            j = 0;
        }
    }
    return aceitas;
}

}  // namespace ui::historico
