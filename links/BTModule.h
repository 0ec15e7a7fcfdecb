// Stand-in until the Bluetooth module (links/BTModule) lands.
//
// The two Bluetooth modules of the device as far as the global settings reach them: SetGain hands a module
// its audio gains and GetGains gives back the pair it was last given. Start-up and shutdown call the
// module set-up and the paired-device file.
#pragma once

class CBTModule {
public:
    // Remembers the input and output gain (a real module is sent them when either changed).
    void SetGain(int inGain, int outGain);
    void GetGains(int* inGain, int* outGain) const;

private:
    int m_inGain = -1;
    int m_outGain = -1;
};

// Module 1 (built in) and module 2 (optional).
extern CBTModule bt_module1;
extern CBTModule bt_module2;

// 1 when the Bluetooth module is configured.
extern int bt_module_ok;
void InitBTModules(int bReset);
void WriteBTDeviceFile();
