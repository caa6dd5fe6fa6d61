// Reads fennick.exe's resources back: the icon group and its image count, the
// version strings and the manifest, one "key=value" line each.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t **argv)
{
    if (argc < 2)
        return 2;
    HMODULE exe = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!exe)
        return 3;
    if (HRSRC group = FindResourceW(exe, MAKEINTRESOURCEW(101), RT_GROUP_ICON)) {
        const auto *dir = static_cast<const WORD *>(LockResource(LoadResource(exe, group)));
        std::printf("icon101.images=%u\n", dir[2]); // GRPICONDIR: reserved, type, count
    }
    if (HRSRC manifest = FindResourceW(exe, MAKEINTRESOURCEW(1), RT_MANIFEST)) {
        const char *text = static_cast<const char *>(LockResource(LoadResource(exe, manifest)));
        const std::string xml(text, SizeofResource(exe, manifest));
        std::printf("manifest.permonitorv2=%d\n", xml.find("PerMonitorV2") != std::string::npos);
        std::printf("manifest.asinvoker=%d\n", xml.find("asInvoker") != std::string::npos);
        std::printf("manifest.windows10=%d\n", xml.find("8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a") != std::string::npos);
    }
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(argv[1], &ignored);
    std::string block(size, '\0');
    if (size && GetFileVersionInfoW(argv[1], 0, size, block.data())) {
        VS_FIXEDFILEINFO *fixed = nullptr;
        UINT length = 0;
        if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length))
            std::printf("version.numeric=%u.%u.%u.%u\n", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                        HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
        for (const wchar_t *name : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName",
                                    L"OriginalFilename", L"ProductName", L"ProductVersion", L"LegalCopyright"}) {
            wchar_t *value = nullptr;
            const std::wstring path = std::wstring(L"\\StringFileInfo\\040904E4\\") + name;
            if (VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void **>(&value), &length))
                std::printf("version.%ls=%ls\n", name, value);
        }
    }
    FreeLibrary(exe);
    return 0;
}
