// A temporary directory for tests that need files; removed with its content.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

// Makes a unique directory under /tmp when constructed and removes it with its contents through
// the shell when destroyed.
struct TempDir {
    std::string path;
    TempDir() {
        char pattern[] = "/tmp/zintu2-frontend-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() {
        std::string command = "rm -rf '" + path + "'";
        if (system(command.c_str()) != 0) perror("rm");
    }
    std::string Write(const std::string& name, const std::string& content) const {
        std::string full = path + "/" + name;
        // Binary mode keeps the bytes unchanged, including "\r\n" and byte order marks; a name may
        // include a subdirectory made with Dir beforehand.
        FILE* f = fopen(full.c_str(), "wb");
        fwrite(content.data(), 1, content.size(), f);
        fclose(f);
        return full;
    }
    std::string Dir(const std::string& name) const {
        std::string full = path + "/" + name;
        // mkdir -p creates any missing parents and succeeds when the directory already exists.
        std::string command = "mkdir -p '" + full + "'";
        if (system(command.c_str()) != 0) perror("mkdir");
        return full;
    }
};
