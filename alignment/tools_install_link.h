#pragma once
// What the Align page offers the Screen page's "(Re)Install" button: the installation guidance of
// the outside speech tools (which the program never downloads or installs itself).
class IToolInstallLink {
public:
    virtual ~IToolInstallLink() = default;
    virtual void InstallPythonTools() = 0;
};
