#pragma once
// Test fixtures for the wallet layer: a fresh temporary directory per test, the environment
// variables that decide the wallet directory, and the working directory, all restored after.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace teste {

inline std::string lerTudo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void escreverTudo(const std::string& caminho, std::string_view conteudo) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
}

inline unsigned modo(const std::string& caminho) {
    struct stat st {};
    if (::lstat(caminho.c_str(), &st) != 0) return 07777 + 1;
    return static_cast<unsigned>(st.st_mode & 07777);
}

// Sorted names in `dir` (hidden ones included), to catch leftover temporary files.
inline std::vector<std::string> entradas(const std::string& dir) {
    std::vector<std::string> nomes;
    for (const auto& e : std::filesystem::directory_iterator(dir)) nomes.push_back(e.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

// The text `acao` returns, run in a child process after `preparar`: limits and identities set
// there stay out of the test process. "<o filho falhou>" when the child dies or cannot answer.
inline std::string NoFilho(const std::function<void()>& preparar, const std::function<std::string()>& acao) {
    int tubo[2];
    if (::pipe(tubo) != 0) return "<pipe>";
    const pid_t filho = ::fork();
    if (filho == 0) {
        ::close(tubo[0]);
        preparar();
        const std::string texto = acao();
        const ssize_t n = ::write(tubo[1], texto.data(), texto.size());
        ::_exit(n == static_cast<ssize_t>(texto.size()) ? 0 : 1);
    }
    ::close(tubo[1]);
    std::string texto;
    char bloco[512];
    for (ssize_t n; (n = ::read(tubo[0], bloco, sizeof bloco)) > 0;) texto.append(bloco, static_cast<std::size_t>(n));
    ::close(tubo[0]);
    int estado = 0;
    if (filho < 0 || ::waitpid(filho, &estado, 0) != filho || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0) {
        return "<o filho falhou>";
    }
    return texto;
}

// Each test runs in its own temporary directory as working directory, with HOME pointing into
// it and XDG_CONFIG_HOME / FILESDIR unset, so the wallet directory is <tmp>/home/.config/moeda_wallet.
class AmbienteTemporario : public ::testing::Test {
protected:
    void SetUp() override {
        char modelo[] = "/tmp/vobrix-wallet-XXXXXX";
        ASSERT_NE(::mkdtemp(modelo), nullptr);
        raiz_ = modelo;
        anterior_ = std::filesystem::current_path().string();
        for (const char* nome : {"HOME", "XDG_CONFIG_HOME", "FILESDIR"}) {
            const char* v = std::getenv(nome);
            salvas_.emplace_back(nome, v ? std::optional<std::string>(v) : std::nullopt);
        }
        std::filesystem::create_directories(raiz_ + "/trabalho");
        std::filesystem::create_directories(raiz_ + "/home");
        ASSERT_EQ(::chdir((raiz_ + "/trabalho").c_str()), 0);
        ::setenv("HOME", (raiz_ + "/home").c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("FILESDIR");
    }

    void TearDown() override {
        for (const auto& [nome, valor] : salvas_) {
            if (valor) ::setenv(nome.c_str(), valor->c_str(), 1);
            else ::unsetenv(nome.c_str());
        }
        EXPECT_EQ(::chdir(anterior_.c_str()), 0);
        std::error_code ec;
        std::filesystem::remove_all(raiz_, ec);
    }

    [[nodiscard]] const std::string& raiz() const { return raiz_; }
    [[nodiscard]] std::string trabalho() const { return raiz_ + "/trabalho"; }
    [[nodiscard]] std::string diretorioCarteiras() const { return raiz_ + "/home/.config/moeda_wallet"; }

private:
    std::string raiz_;
    std::string anterior_;
    std::vector<std::pair<std::string, std::optional<std::string>>> salvas_;
};

}  // namespace teste
