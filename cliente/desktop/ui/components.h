#pragma once
// The building blocks every screen is made of, and the shared cards.
//
// A screen is a function that builds one widget tree from these blocks and hands it to
// TrocarTela, which replaces the window's whole content (the old tree is deleted once
// control is back in the event loop, so a handler may replace the screen it belongs to).
// Every state the screen needs lives in the widgets it creates and in the lambdas that
// capture them; nothing is cached between builds.
//
//     using namespace Qt::StringLiterals;   // u"..."_s
//
//     void ExibirTelaExemplo(QMainWindow* janela) {
//         auto* nome = ui::Entrada(u"entradaNome"_s, u"Ex: Minha carteira"_s);
//         auto* senha = ui::EntradaSenha(u"entradaSenha"_s, u"Senha"_s);
//         auto* salvar = ui::Botao(u"💾  Salvar"_s, u"botaoSalvar"_s, [=] {
//             if (senha->text().size() < 8) {
//                 ui::MostrarErro(janela, u"A senha deve ter pelo menos 8 caracteres"_s);
//                 return;
//             }
//             ui::MostrarConfirmacao(janela, u"Confirmar"_s, u"Salvar agora?"_s, [=](bool sim) {
//                 if (sim) ExibirTelaInicial(janela);
//             });
//         }, ui::Importancia::Alta);
//
//         ui::TrocarTela(janela, ui::Centralizado(ui::CriarCardCustomizado(ui::Vertical({
//             ui::CriarLogoVobrix(42),
//             ui::Rotulo(u"Nova carteira"_s, {.tamanho = ui::TamanhoTexto::Titulo, .negrito = true}),
//             ui::RotuloDe(u"Nome"_s, nome), nome,      // the label names the field for screen readers
//             ui::RotuloDe(u"Senha"_s, senha), senha,
//             ui::Separador(),
//             ui::Horizontal({ui::Botao(u"Voltar"_s, u"botaoVoltar"_s, [=] { ExibirTelaInicial(janela); }),
//                             ui::Espacador, salvar}),
//         }))));
//     }
//
// Containers space their items by the theme's padding and add no margin of their own
// (ComMargem adds it). A null item is skipped, which keeps conditional rows short:
// `temaAtual() == u"light" ? ui::Rotulo(...) : nullptr`.
//
// Every entry, select and button takes a descriptive objectName (tests and screen readers
// find it by that) and gets an accessible name: the text of the label that RotuloDe ties
// to it, else its placeholder, else its caption. All of them take keyboard focus.
//
// Colours: labels, buttons and entries follow the scheme through the application's style
// sheet. Painted widgets (Retangulo, Circulo, TextoPintado) keep the colour they were given,
// so a screen that fills something by scheme reads temaAtual() / CorTema() while building.
//
// Work that waits on the network in the background, results back on the UI thread: ui/tarefas.h.
//
// All of it: UI thread only.

#include "ui/componentes/cards.h"
#include "ui/componentes/campos.h"
#include "ui/componentes/containers.h"
#include "ui/componentes/dialogos.h"
#include "ui/componentes/formas.h"
#include "ui/componentes/vinculo.h"
