// Runs a fuzz target over files instead of under libFuzzer: each argument is a file or a
// directory of files (the target's corpus). A failing input aborts, naming nothing but the
// property; the file being run is printed first so that it can be found.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> arquivos;
    for (int i = 1; i < argc; ++i) {
        const fs::path caminho(argv[i]);
        if (fs::is_directory(caminho)) {
            for (const auto& entrada : fs::directory_iterator(caminho)) {
                if (entrada.is_regular_file()) arquivos.push_back(entrada.path());
            }
        } else {
            arquivos.push_back(caminho);
        }
    }
    std::sort(arquivos.begin(), arquivos.end());
    if (arquivos.empty()) {
        std::cerr << "no inputs\n";
        return 1;
    }
    for (const fs::path& arquivo : arquivos) {
        std::ifstream entrada(arquivo, std::ios::binary);
        if (!entrada) {
            std::cerr << "cannot read " << arquivo << "\n";
            return 1;
        }
        std::cerr << arquivo.filename().string() << "\n";
        // An exact-size heap block, so that ASan sees a read past the end of the input.
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(entrada)),
                                              std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::cout << arquivos.size() << " inputs replayed\n";
    return 0;
}
