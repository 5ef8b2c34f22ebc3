// The reader of a System Report's XML form, on fixtures cut from the MacBook Pro 8,3's report
// (tests/captures/macbookpro8-3_10.6.6_system_profiler.spx, each cut's lines verbatim, their line
// numbers in its comment) and on the whole report.
#include "macos/sources/described/formats/SystemReport/SystemProfilerXml.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Captures.h"

namespace {
using namespace macos::described;
using Fact = ReportFact;

// lines 1-4
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n"
    "<array>\n";

// the last two lines
const std::string kTail =
    "</array>\n"
    "</plist>\n";

// SPHardwareDataType: lines 5-12, 20-27, 32-33, 36-37, 40-49, 241-247 (serial_number in
// _properties), 253, 261
const std::string kHardware =
    "\t<dict>\n"
    "\t\t<key>_dataType</key>\n"
    "\t\t<string>SPHardwareDataType</string>\n"
    "\t\t<key>_detailLevel</key>\n"
    "\t\t<string>-2</string>\n"
    "\t\t<key>_items</key>\n"
    "\t\t<array>\n"
    "\t\t\t<dict>\n"
    "\t\t\t\t<key>_name</key>\n"
    "\t\t\t\t<string>hardware_overview</string>\n"
    "\t\t\t\t<key>boot_rom_version</key>\n"
    "\t\t\t\t<string>MBP81.0047.B04</string>\n"
    "\t\t\t\t<key>cpu_type</key>\n"
    "\t\t\t\t<string>Intel Core i7</string>\n"
    "\t\t\t\t<key>current_processor_speed</key>\n"
    "\t\t\t\t<string>2.3 GHz</string>\n"
    "\t\t\t\t<key>machine_model</key>\n"
    "\t\t\t\t<string>MacBookPro8,3</string>\n"
    "\t\t\t\t<key>number_processors</key>\n"
    "\t\t\t\t<integer>4</integer>\n"
    "\t\t\t\t<key>physical_memory</key>\n"
    "\t\t\t\t<string>8 GB</string>\n"
    "\t\t\t\t<key>platform_UUID</key>\n"
    "\t\t\t\t<string>9A663E71-C20A-5B7C-AABD-82245D909FED</string>\n"
    "\t\t\t\t<key>serial_number</key>\n"
    "\t\t\t\t<string>C02F917PDF93</string>\n"
    "\t\t\t</dict>\n"
    "\t\t</array>\n"
    "\t\t<key>_properties</key>\n"
    "\t\t<dict>\n"
    "\t\t\t<key>serial_number</key>\n"
    "\t\t\t<dict>\n"
    "\t\t\t\t<key>_detailLevel</key>\n"
    "\t\t\t\t<string>0</string>\n"
    "\t\t\t\t<key>_order</key>\n"
    "\t\t\t\t<string>90</string>\n"
    "\t\t\t</dict>\n"
    "\t\t</dict>\n"
    "\t</dict>\n";

// SPSoftwareDataType: lines 605-634, 702
const std::string kSoftware =
    "\t<dict>\n"
    "\t\t<key>_dataType</key>\n"
    "\t\t<string>SPSoftwareDataType</string>\n"
    "\t\t<key>_detailLevel</key>\n"
    "\t\t<integer>-2</integer>\n"
    "\t\t<key>_items</key>\n"
    "\t\t<array>\n"
    "\t\t\t<dict>\n"
    "\t\t\t\t<key>64bit_kernel_and_kexts</key>\n"
    "\t\t\t\t<string>yes</string>\n"
    "\t\t\t\t<key>_name</key>\n"
    "\t\t\t\t<string>os_overview</string>\n"
    "\t\t\t\t<key>boot_mode</key>\n"
    "\t\t\t\t<string>normal_boot</string>\n"
    "\t\t\t\t<key>boot_volume</key>\n"
    "\t\t\t\t<string>MBP_i7</string>\n"
    "\t\t\t\t<key>kernel_version</key>\n"
    "\t\t\t\t<string>Darwin 10.7.1</string>\n"
    "\t\t\t\t<key>local_host_name</key>\n"
    "\t\t\t\t<string>Mattlth_i7</string>\n"
    "\t\t\t\t<key>os_version</key>\n"
    "\t\t\t\t<string>Mac OS X 10.6.6 (10J3210)</string>\n"
    "\t\t\t\t<key>secure_vm</key>\n"
    "\t\t\t\t<string>secure_vm_enabled</string>\n"
    "\t\t\t\t<key>uptime</key>\n"
    "\t\t\t\t<string>up 0:0:28:52</string>\n"
    "\t\t\t\t<key>user_name</key>\n"
    "\t\t\t\t<string>Matthew Hepworth (mattlth_i7)</string>\n"
    "\t\t\t</dict>\n"
    "\t\t</array>\n"
    "\t</dict>\n";

// SPNetworkDataType: lines 262-295 (a modem service, no Ethernet), 296-305 and 326-336 (en0), 47,
// 261
const std::string kNetwork =
    "\t<dict>\n"
    "\t\t<key>_dataType</key>\n"
    "\t\t<string>SPNetworkDataType</string>\n"
    "\t\t<key>_detailLevel</key>\n"
    "\t\t<integer>-1</integer>\n"
    "\t\t<key>_items</key>\n"
    "\t\t<array>\n"
    "\t\t\t<dict>\n"
    "\t\t\t\t<key>IPv4</key>\n"
    "\t\t\t\t<dict>\n"
    "\t\t\t\t\t<key>ConfigMethod</key>\n"
    "\t\t\t\t\t<string>PPP</string>\n"
    "\t\t\t\t</dict>\n"
    "\t\t\t\t<key>IPv6</key>\n"
    "\t\t\t\t<dict>\n"
    "\t\t\t\t\t<key>ConfigMethod</key>\n"
    "\t\t\t\t\t<string>Automatic</string>\n"
    "\t\t\t\t</dict>\n"
    "\t\t\t\t<key>Proxies</key>\n"
    "\t\t\t\t<dict>\n"
    "\t\t\t\t\t<key>FTPPassive</key>\n"
    "\t\t\t\t\t<string>yes</string>\n"
    "\t\t\t\t</dict>\n"
    "\t\t\t\t<key>_name</key>\n"
    "\t\t\t\t<string>Bluetooth DUN</string>\n"
    "\t\t\t\t<key>hardware</key>\n"
    "\t\t\t\t<string>Modem</string>\n"
    "\t\t\t\t<key>interface</key>\n"
    "\t\t\t\t<string>Bluetooth-Modem</string>\n"
    "\t\t\t\t<key>spnetwork_service_order</key>\n"
    "\t\t\t\t<integer>0</integer>\n"
    "\t\t\t\t<key>type</key>\n"
    "\t\t\t\t<string>PPP (PPPSerial)</string>\n"
    "\t\t\t</dict>\n"
    "\t\t\t<dict>\n"
    "\t\t\t\t<key>Ethernet</key>\n"
    "\t\t\t\t<dict>\n"
    "\t\t\t\t\t<key>MAC Address</key>\n"
    "\t\t\t\t\t<string>c8:2a:14:03:3a:ef</string>\n"
    "\t\t\t\t\t<key>MediaOptions</key>\n"
    "\t\t\t\t\t<array/>\n"
    "\t\t\t\t\t<key>MediaSubType</key>\n"
    "\t\t\t\t\t<string>none</string>\n"
    "\t\t\t\t</dict>\n"
    "\t\t\t\t<key>_name</key>\n"
    "\t\t\t\t<string>Ethernet</string>\n"
    "\t\t\t\t<key>hardware</key>\n"
    "\t\t\t\t<string>Ethernet</string>\n"
    "\t\t\t\t<key>interface</key>\n"
    "\t\t\t\t<string>en0</string>\n"
    "\t\t\t\t<key>spnetwork_service_order</key>\n"
    "\t\t\t\t<integer>1</integer>\n"
    "\t\t\t\t<key>type</key>\n"
    "\t\t\t\t<string>Ethernet</string>\n"
    "\t\t\t</dict>\n"
    "\t\t</array>\n"
    "\t</dict>\n";

// SPAirPortDataType: lines 5667-5679, then the address as later releases write it (10.6 writes
// none; this is en1's address from the network services), 5774-5775, 5791-5792, 261
const std::string kAirPort =
    "\t<dict>\n"
    "\t\t<key>_dataType</key>\n"
    "\t\t<string>SPAirPortDataType</string>\n"
    "\t\t<key>_detailLevel</key>\n"
    "\t\t<integer>-1</integer>\n"
    "\t\t<key>_items</key>\n"
    "\t\t<array>\n"
    "\t\t\t<dict>\n"
    "\t\t\t\t<key>spairport_airport_interfaces</key>\n"
    "\t\t\t\t<array>\n"
    "\t\t\t\t\t<dict>\n"
    "\t\t\t\t\t\t<key>_name</key>\n"
    "\t\t\t\t\t\t<string>en1</string>\n"
    "\t\t\t\t\t\t<key>spairport_wireless_mac_address</key>\n"
    "\t\t\t\t\t\t<string>e0:f8:47:22:b0:4e</string>\n"
    "\t\t\t\t\t</dict>\n"
    "\t\t\t\t</array>\n"
    "\t\t\t</dict>\n"
    "\t\t</array>\n"
    "\t</dict>\n";

// SPSerialATADataType: lines 4749-4771 (disk0), 4788-4799 (a slice), 4820-4824, 4835, 4836-4849
// (the optical drive), 4856-4859, 4870-4871, 4874-4875, 4885-4889 (bsd_name in _properties), 5080,
// 5088
const std::string kSerialAta =
    "\t<dict>\n"
    "\t\t<key>_dataType</key>\n"
    "\t\t<string>SPSerialATADataType</string>\n"
    "\t\t<key>_detailLevel</key>\n"
    "\t\t<integer>-1</integer>\n"
    "\t\t<key>_items</key>\n"
    "\t\t<array>\n"
    "\t\t\t<dict>\n"
    "\t\t\t\t<key>_items</key>\n"
    "\t\t\t\t<array>\n"
    "\t\t\t\t\t<dict>\n"
    "\t\t\t\t\t\t<key>_name</key>\n"
    "\t\t\t\t\t\t<string>APPLE SSD TS512C</string>\n"
    "\t\t\t\t\t\t<key>bsd_name</key>\n"
    "\t\t\t\t\t\t<string>disk0</string>\n"
    "\t\t\t\t\t\t<key>detachable_drive</key>\n"
    "\t\t\t\t\t\t<string>no</string>\n"
    "\t\t\t\t\t\t<key>device_model</key>\n"
    "\t\t\t\t\t\t<string>APPLE SSD TS512C                        </string>\n"
    "\t\t\t\t\t\t<key>device_revision</key>\n"
    "\t\t\t\t\t\t<string>CJAA0201</string>\n"
    "\t\t\t\t\t\t<key>device_serial</key>\n"
    "\t\t\t\t\t\t<string>        11OS108STLOZ</string>\n"
    "\t\t\t\t\t\t<key>volumes</key>\n"
    "\t\t\t\t\t\t<array>\n"
    "\t\t\t\t\t\t\t<dict>\n"
    "\t\t\t\t\t\t\t\t<key>bsd_name</key>\n"
    "\t\t\t\t\t\t\t\t<string>disk0s1</string>\n"
    "\t\t\t\t\t\t\t\t<key>size</key>\n"
    "\t\t\t\t\t\t\t\t<string>200 MB</string>\n"
    "\t\t\t\t\t\t\t\t<key>size_in_bytes</key>\n"
    "\t\t\t\t\t\t\t\t<integer>209715200</integer>\n"
    "\t\t\t\t\t\t\t\t<key>writable</key>\n"
    "\t\t\t\t\t\t\t\t<string>yes</string>\n"
    "\t\t\t\t\t\t\t</dict>\n"
    "\t\t\t\t\t\t</array>\n"
    "\t\t\t\t\t</dict>\n"
    "\t\t\t\t</array>\n"
    "\t\t\t\t<key>_name</key>\n"
    "\t\t\t\t<string>Intel 6 Series Chipset</string>\n"
    "\t\t\t</dict>\n"
    "\t\t\t<dict>\n"
    "\t\t\t\t<key>_items</key>\n"
    "\t\t\t\t<array>\n"
    "\t\t\t\t\t<dict>\n"
    "\t\t\t\t\t\t<key>_name</key>\n"
    "\t\t\t\t\t\t<string>MATSHITADVD-R   UJ-898</string>\n"
    "\t\t\t\t\t\t<key>detachable_drive</key>\n"
    "\t\t\t\t\t\t<string>no</string>\n"
    "\t\t\t\t\t\t<key>device_model</key>\n"
    "\t\t\t\t\t\t<string>MATSHITADVD-R   UJ-898                  </string>\n"
    "\t\t\t\t\t\t<key>device_revision</key>\n"
    "\t\t\t\t\t\t<string>HE13    </string>\n"
    "\t\t\t\t\t\t<key>device_serial</key>\n"
    "\t\t\t\t\t\t<string>        UL21  020J66</string>\n"
    "\t\t\t\t\t</dict>\n"
    "\t\t\t\t</array>\n"
    "\t\t\t\t<key>_name</key>\n"
    "\t\t\t\t<string>Intel 6 Series Chipset</string>\n"
    "\t\t\t</dict>\n"
    "\t\t</array>\n"
    "\t\t<key>_properties</key>\n"
    "\t\t<dict>\n"
    "\t\t\t<key>bsd_name</key>\n"
    "\t\t\t<dict>\n"
    "\t\t\t\t<key>_order</key>\n"
    "\t\t\t\t<string>62</string>\n"
    "\t\t\t</dict>\n"
    "\t\t</dict>\n"
    "\t</dict>\n";

// SPParallelSCSIDataType: lines 3588-3605, 3610-3611, 3626-3637, 3658-3666, 3677, 3758-3764, 261
const std::string kScsi =
    "\t<dict>\n"
    "\t\t<key>_dataType</key>\n"
    "\t\t<string>SPParallelSCSIDataType</string>\n"
    "\t\t<key>_detailLevel</key>\n"
    "\t\t<integer>-1</integer>\n"
    "\t\t<key>_items</key>\n"
    "\t\t<array>\n"
    "\t\t\t<dict>\n"
    "\t\t\t\t<key>_items</key>\n"
    "\t\t\t\t<array>\n"
    "\t\t\t\t\t<dict>\n"
    "\t\t\t\t\t\t<key>_items</key>\n"
    "\t\t\t\t\t\t<array>\n"
    "\t\t\t\t\t\t\t<dict>\n"
    "\t\t\t\t\t\t\t\t<key>_name</key>\n"
    "\t\t\t\t\t\t\t\t<string>SCSI Logical Unit @ 0</string>\n"
    "\t\t\t\t\t\t\t\t<key>bsd_name</key>\n"
    "\t\t\t\t\t\t\t\t<string>disk1</string>\n"
    "\t\t\t\t\t\t\t\t<key>device_model</key>\n"
    "\t\t\t\t\t\t\t\t<string>EAVS-00D7B1</string>\n"
    "\t\t\t\t\t\t\t\t<key>volumes</key>\n"
    "\t\t\t\t\t\t\t\t<array>\n"
    "\t\t\t\t\t\t\t\t\t<dict>\n"
    "\t\t\t\t\t\t\t\t\t\t<key>bsd_name</key>\n"
    "\t\t\t\t\t\t\t\t\t\t<string>disk1s1</string>\n"
    "\t\t\t\t\t\t\t\t\t\t<key>size</key>\n"
    "\t\t\t\t\t\t\t\t\t\t<string>200 MB</string>\n"
    "\t\t\t\t\t\t\t\t\t\t<key>size_in_bytes</key>\n"
    "\t\t\t\t\t\t\t\t\t\t<integer>209715200</integer>\n"
    "\t\t\t\t\t\t\t\t\t\t<key>writable</key>\n"
    "\t\t\t\t\t\t\t\t\t\t<string>yes</string>\n"
    "\t\t\t\t\t\t\t\t\t</dict>\n"
    "\t\t\t\t\t\t\t\t</array>\n"
    "\t\t\t\t\t\t\t</dict>\n"
    "\t\t\t\t\t\t</array>\n"
    "\t\t\t\t\t\t<key>_name</key>\n"
    "\t\t\t\t\t\t<string>SCSI Target Device @ 0</string>\n"
    "\t\t\t\t\t\t<key>device_manufacturer</key>\n"
    "\t\t\t\t\t\t<string>WDC WD10</string>\n"
    "\t\t\t\t\t\t<key>device_model</key>\n"
    "\t\t\t\t\t\t<string>EAVS-00D7B1</string>\n"
    "\t\t\t\t\t</dict>\n"
    "\t\t\t\t</array>\n"
    "\t\t\t\t<key>_name</key>\n"
    "\t\t\t\t<string>SCSI Parallel Domain 0</string>\n"
    "\t\t\t\t<key>spparallelscsi_initiatorid</key>\n"
    "\t\t\t\t<integer>255</integer>\n"
    "\t\t\t</dict>\n"
    "\t\t</array>\n"
    "\t</dict>\n";

// SPUSBDataType: lines 5212-5243 (the camera: a serial, no disk), a USB stick in the same form (the
// capture shows none), 5530-5532, 5545-5546, 261; SPFireWireDataType: lines 2437-2473 (an audio
// interface: a model, no disk), 2501-2507, 261
const std::string kPeripherals =
    "\t<dict>\n"
    "\t\t<key>_dataType</key>\n"
    "\t\t<string>SPUSBDataType</string>\n"
    "\t\t<key>_detailLevel</key>\n"
    "\t\t<integer>-1</integer>\n"
    "\t\t<key>_items</key>\n"
    "\t\t<array>\n"
    "\t\t\t<dict>\n"
    "\t\t\t\t<key>_items</key>\n"
    "\t\t\t\t<array>\n"
    "\t\t\t\t\t<dict>\n"
    "\t\t\t\t\t\t<key>_name</key>\n"
    "\t\t\t\t\t\t<string>FaceTime HD Camera (Built-in)</string>\n"
    "\t\t\t\t\t\t<key>a_product_id</key>\n"
    "\t\t\t\t\t\t<string>0x8509</string>\n"
    "\t\t\t\t\t\t<key>b_vendor_id</key>\n"
    "\t\t\t\t\t\t<string>apple_vendor_id</string>\n"
    "\t\t\t\t\t\t<key>c_bcd_device</key>\n"
    "\t\t\t\t\t\t<string> 5.16</string>\n"
    "\t\t\t\t\t\t<key>d_serial_num</key>\n"
    "\t\t\t\t\t\t<string>CC2B2506N8DG6NA0</string>\n"
    "\t\t\t\t\t\t<key>e_device_speed</key>\n"
    "\t\t\t\t\t\t<string>high_speed</string>\n"
    "\t\t\t\t\t\t<key>f_manufacturer</key>\n"
    "\t\t\t\t\t\t<string>Apple Inc.</string>\n"
    "\t\t\t\t\t\t<key>g_location_id</key>\n"
    "\t\t\t\t\t\t<string>0xfa200000 / 3</string>\n"
    "\t\t\t\t\t\t<key>h_bus_power</key>\n"
    "\t\t\t\t\t\t<string>500</string>\n"
    "\t\t\t\t\t\t<key>j_bus_power_used</key>\n"
    "\t\t\t\t\t\t<string>500</string>\n"
    "\t\t\t\t\t</dict>\n"
    "\t\t\t\t\t<dict>\n"
    "\t\t\t\t\t\t<key>_name</key>\n"
    "\t\t\t\t\t\t<string>USB Flash Disk</string>\n"
    "\t\t\t\t\t\t<key>bsd_name</key>\n"
    "\t\t\t\t\t\t<string>disk3</string>\n"
    "\t\t\t\t\t\t<key>d_serial_num</key>\n"
    "\t\t\t\t\t\t<string>AA00000000000489</string>\n"
    "\t\t\t\t\t\t<key>volumes</key>\n"
    "\t\t\t\t\t\t<array>\n"
    "\t\t\t\t\t\t\t<dict>\n"
    "\t\t\t\t\t\t\t\t<key>bsd_name</key>\n"
    "\t\t\t\t\t\t\t\t<string>disk3s1</string>\n"
    "\t\t\t\t\t\t\t</dict>\n"
    "\t\t\t\t\t\t</array>\n"
    "\t\t\t\t\t</dict>\n"
    "\t\t\t\t</array>\n"
    "\t\t\t\t<key>_name</key>\n"
    "\t\t\t\t<string>EHCI Root Hub Simulation</string>\n"
    "\t\t\t</dict>\n"
    "\t\t</array>\n"
    "\t</dict>\n"
    "\t<dict>\n"
    "\t\t<key>_dataType</key>\n"
    "\t\t<string>SPFireWireDataType</string>\n"
    "\t\t<key>_detailLevel</key>\n"
    "\t\t<integer>-1</integer>\n"
    "\t\t<key>_items</key>\n"
    "\t\t<array>\n"
    "\t\t\t<dict>\n"
    "\t\t\t\t<key>_items</key>\n"
    "\t\t\t\t<array>\n"
    "\t\t\t\t\t<dict>\n"
    "\t\t\t\t\t\t<key>_name</key>\n"
    "\t\t\t\t\t\t<string>MR816 series</string>\n"
    "\t\t\t\t\t\t<key>connected_speed</key>\n"
    "\t\t\t\t\t\t<string>400mbit_speed</string>\n"
    "\t\t\t\t\t\t<key>device_manufacturer</key>\n"
    "\t\t\t\t\t\t<string>Yamaha</string>\n"
    "\t\t\t\t\t\t<key>device_model</key>\n"
    "\t\t\t\t\t\t<string>0x100013</string>\n"
    "\t\t\t\t\t\t<key>max_device_speed</key>\n"
    "\t\t\t\t\t\t<string>400mbit_speed</string>\n"
    "\t\t\t\t\t\t<key>sp_fw_guid</key>\n"
    "\t\t\t\t\t\t<string>0xA0DE000000B844</string>\n"
    "\t\t\t\t\t\t<key>units</key>\n"
    "\t\t\t\t\t\t<array>\n"
    "\t\t\t\t\t\t\t<dict>\n"
    "\t\t\t\t\t\t\t\t<key>_isUnitDirectory</key>\n"
    "\t\t\t\t\t\t\t\t<string>YES</string>\n"
    "\t\t\t\t\t\t\t\t<key>_name</key>\n"
    "\t\t\t\t\t\t\t\t<string>MR816 series Unit</string>\n"
    "\t\t\t\t\t\t\t\t<key>unit_spec_id</key>\n"
    "\t\t\t\t\t\t\t\t<string>0xA02D</string>\n"
    "\t\t\t\t\t\t\t\t<key>unit_sw_version</key>\n"
    "\t\t\t\t\t\t\t\t<string>0x300</string>\n"
    "\t\t\t\t\t\t\t</dict>\n"
    "\t\t\t\t\t\t</array>\n"
    "\t\t\t\t\t</dict>\n"
    "\t\t\t\t</array>\n"
    "\t\t\t\t<key>_name</key>\n"
    "\t\t\t\t<string>sp_fw_bus</string>\n"
    "\t\t\t\t<key>max_device_speed</key>\n"
    "\t\t\t\t<string>800mbit_speed</string>\n"
    "\t\t\t</dict>\n"
    "\t\t</array>\n"
    "\t</dict>\n";

std::string Document(const std::vector<std::string>& sections) {
    std::string text = kHead;
    for (const auto& section : sections) text += section;
    return text + kTail;
}

// Cuts a text after a number of whole lines, to imitate a report that breaks off. The calls stay
// well inside their texts: 6 of the 43 lines of head and hardware, and 10 of the 31 lines of
// kSoftware.
std::string FirstLines(const std::string& text, size_t count) {
    size_t at = 0;
    for (size_t i = 0; i < count && at != std::string::npos; ++i) at = text.find('\n', at) + 1;
    // The position is one past the last line end found, so that line end is kept and text appended
    // by a caller starts a new line. A count of 0 gives an empty text.
    return text.substr(0, at);
}

// Works on its own copy and changes the first match only, so the shared fixtures stay as they are.
// A text that is not found leaves the copy unchanged without any sign, so the search texts in the
// rows have to follow each change of the fixtures; the row on the first statement of a fact would
// even pass then.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

using Drive = std::pair<std::optional<std::string>, std::optional<std::string>>;  // disk, serial

// What a read gives, as one value to compare: the values' texts, the warnings' lines.
struct Read {
    // In the order of the ReportFact enumerators, not of the document; facts the report lacks are
    // left out.
    std::vector<std::pair<Fact, std::string>> facts;
    // Interface first, then address, in the order the reader gives them.
    std::vector<std::pair<std::string, std::string>> addresses;
    // Both halves are optional: an optical drive has a serial and no disk, a SCSI unit a disk and
    // no serial.
    std::vector<Drive> drives;
    // 0 stands in the warnings that point at no line, such as that for a dictionary at the root.
    std::vector<size_t> warningLines;
    // Order counts in all four lists, so a row also fixes the order in which sections are read.
    // The line numbers of the values are not part of a Read, unlike in the tests of the text form.
    bool operator==(const Read& o) const {
        return facts == o.facts && addresses == o.addresses && drives == o.drives &&
               warningLines == o.warningLines;
    }
};
// Found by GoogleTest through the namespace of Read. It writes one line for each value, so that a
// mismatch in a long report can be searched by eye.
void PrintTo(const Read& read, std::ostream* os) {
    for (const auto& [fact, text] : read.facts)
        *os << "\n  fact " << int(fact) << " \"" << text << '"';
    for (const auto& [name, address] : read.addresses) *os << "\n  " << name << " " << address;
    // The serial stands in quotation marks because its blanks matter: "        11OS108STLOZ" and
    // the same serial without its eight leading blanks are different values to these tests.
    for (const auto& [disk, serial] : read.drives)
        *os << "\n  drive " << disk.value_or("(none)") << " \"" << serial.value_or("(none)") << '"';
    for (size_t line : read.warningLines) *os << "\n  warning at " << line;
}
// Keeps a missing value missing instead of turning it into an empty text, so that a drive without
// a serial does not compare equal to one whose serial is empty.
std::optional<std::string> TextOf(const std::optional<ReportValue>& value) {
    if (!value) return std::nullopt;
    return value->text;
}
// Flattens a report into the form the rows can write down. What it leaves out, the lines of the
// values and the wording of warnings, is not checked by the rows.
Read ReadOf(const SystemReport& report) {
    Read read;
    // Walks the facts by number up to Count, so the result follows the enumerators. Expected lists
    // have to be written in that order too: the serial comes second there, although it is the last
    // field of the hardware overview in the XML. An enumerator moved within ReportFact means
    // reordering those lists.
    for (size_t i = 0; i < size_t(Fact::Count); ++i)
        if (report.facts[i]) read.facts.emplace_back(Fact(i), report.facts[i]->text);
    for (const auto& given : report.addresses)
        read.addresses.emplace_back(given.interface, given.address.text);
    // Drives without a disk or without a serial are kept, with the gap as nullopt; skipping them
    // would hide a drive listed by mistake.
    for (const auto& drive : report.drives)
        read.drives.emplace_back(TextOf(drive.bsdName), TextOf(drive.serial));
    // Each warning adds an entry, even if two share a line, so a warning given twice fails a row
    // that expects it once.
    for (const auto& warning : report.warnings) read.warningLines.push_back(warning.line);
    return read;
}

// What kHardware holds, in the order of the enumerators. One row below leaves out Memory by
// picking the entries 0, 1, 2, 4, 5 and 6, so an entry added or moved here has to be followed
// there. number_processors fills TotalCores and not NumberOfCPUs. The boot ROM's version is in the
// fixture but has no entry, since it gives no fact.
const std::vector<std::pair<Fact, std::string>> kHardwareFacts = {
    {Fact::ModelIdentifier, "MacBookPro8,3"},
    {Fact::SerialNumber, "C02F917PDF93"},
    {Fact::HardwareUUID, "9A663E71-C20A-5B7C-AABD-82245D909FED"},
    {Fact::Memory, "8 GB"},
    {Fact::TotalCores, "4"},  // <integer>4</integer>
    {Fact::ProcessorName, "Intel Core i7"},
    {Fact::ProcessorSpeed, "2.3 GHz"},
};

// Most rows read one section on its own, so a failure points at that section. The later ones
// combine sections for the order of the results, and break or replace the document to show how
// much is still read.
TEST(SystemProfilerXmlTest, WhatEachSectionGives) {
    struct Row {
        const char* name;
        std::string text;
        // Written as facts, addresses, drives and warning lines. An empty pair of braces in place
        // of the whole means that nothing is read and that nothing is warned about either, as for
        // a report with no sections.
        Read expected;
    };
    const Row rows[] = {
        {"the hardware overview; its _properties describe keys and are not read",
         Document({kHardware}),
         {kHardwareFacts, {}, {}, {}}},
        {"the software overview",
         Document({kSoftware}),
         {{{Fact::SystemVersion, "Mac OS X 10.6.6 (10J3210)"},
           {Fact::KernelVersion, "Darwin 10.7.1"},
           {Fact::ComputerName, "Mattlth_i7"},
           {Fact::UserName, "Matthew Hepworth (mattlth_i7)"}},
          {},
          {},
          {}}},
        {"the first statement of a fact wins",
         Document({kHardware, Replaced(kHardware, "MacBookPro8,3", "MacBookPro9,1")}),
         {kHardwareFacts, {}, {}, {}}},
        {"a fact's key with a value of another kind is skipped",
         Document({Replaced(kHardware, "<string>8 GB</string>", "<array/>")}),
         {{kHardwareFacts[0], kHardwareFacts[1], kHardwareFacts[2], kHardwareFacts[4],
           kHardwareFacts[5], kHardwareFacts[6]},
          {},
          {},
          {0}}},
        {"network services: the one with Ethernet settings gives its interface's address",
         Document({kNetwork}),
         {{}, {{"en0", "c8:2a:14:03:3a:ef"}}, {}, {}}},
        {"the Wi-Fi interfaces",
         Document({kAirPort}),
         {{}, {{"en1", "e0:f8:47:22:b0:4e"}}, {}, {}}},
        {"Serial-ATA: the disk's serial with its blanks, the optical drive without a disk, no "
         "slice",
         Document({kSerialAta}),
         {{}, {}, {{"disk0", "        11OS108STLOZ"}, {std::nullopt, "        UL21  020J66"}}, {}}},
        {"SCSI: the logical unit is the drive, not the target above it",
         Document({kScsi}),
         {{}, {}, {{"disk1", std::nullopt}}, {}}},
        {"USB and FireWire: only the entries with a whole disk",
         Document({kPeripherals}),
         {{}, {}, {{"disk3", "AA00000000000489"}}, {}}},
        {"a slice is no whole disk",
         Document({Replaced(kPeripherals, "<string>disk3</string>", "<string>disk3s1</string>")}),
         {}},
        {"sections in document order",
         Document({kSerialAta, kNetwork, kScsi, kAirPort}),
         {{},
          {{"en0", "c8:2a:14:03:3a:ef"}, {"en1", "e0:f8:47:22:b0:4e"}},
          {{"disk0", "        11OS108STLOZ"},
           {std::nullopt, "        UL21  020J66"},
           {"disk1", std::nullopt}},
          {}}},
        {"an empty report", "<plist version=\"1.0\">\n<array/>\n</plist>\n", {}},
        {"items that are no data types",
         Document({"\t<string>SPHardwareDataType</string>\n",
                   "\t<dict>\n\t\t<key>_items</key>\n\t\t<array/>\n\t</dict>\n"}),
         {}},
        // Lines 1-4 and 39 of the hardware; the cut falls in the software's 11th line.
        {"cut short: what comes before the cut",
         kHead + kHardware + FirstLines(kSoftware, 10) + "\t\t\t\t<stri",
         {kHardwareFacts, {}, {}, {54}}},
        // The software's user name (its 28th line) in Latin-1.
        {"a byte that is not UTF-8: what comes before it",
         Document({kHardware, Replaced(kSoftware, "Matthew", "Matth\xE9w"), kNetwork}),
         {kHardwareFacts, {}, {}, {71}}},
        {"not a report: a dictionary at the root",
         "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict/>\n</plist>\n",
         {{}, {}, {}, {0}}},
        {"not a report: no property list",
         "Hardware:\n\n    Hardware Overview:\n",
         {{}, {}, {}, {0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A difference in any of the four lists fails the row, so a wrong extra drive or warning
        // shows as clearly as a missing value.
        EXPECT_EQ(ReadOf(ReadSystemProfilerXml(row.text)), row.expected);
    }
}

// The rows above compare only the lines of warnings; this test also fixes their number for one
// break and the words of the message.
TEST(SystemProfilerXmlTest, WarnsOnceWhereTheReportBreaksOff) {
    // The text ends inside a dictionary that has just been opened: nothing closes it, the array or
    // the property list, and still one warning has to cover them all.
    SystemReport read = ReadSystemProfilerXml(kHead + kHardware + "\t<dict>\n");
    // Stops the test if the number is wrong, because the checks below index the first warning and
    // an empty list has none.
    ASSERT_EQ(read.warnings.size(), 1u);
    EXPECT_EQ(read.warnings[0].line, 45u);
    EXPECT_EQ(read.warnings[0].message, "the report breaks off here; what comes before it is read");
}

// Recognition needs only the beginning of a document, so reports that were cut off still count.
// The key _dataType has to belong to the first dictionary of an array at the root.
TEST(SystemProfilerXmlTest, KnownByItsFirstDataType) {
    // Here _dataType is not the first key of its dictionary: another key with a whole array as its
    // value comes before it. The closing tag of that array is split over two literals, which the
    // compiler joins again.
    const std::string commandLine =  // 10.8 and later put the command line first
        "\t<dict>\n\t\t<key>_SPCommandLineArguments</key>\n\t\t<array>\n"
        "\t\t\t<string>/usr/sbin/system_profiler</string>\n\t\t\t<string>-xml</string>\n\t\t</"
        "array>\n"
        "\t\t<key>_dataType</key>\n\t\t<string>SPHardwareDataType</string>\n\t</dict>\n";
    struct Row {
        const char* name;
        std::string text;
        bool expected;
    };
    // The report cut after 6 lines ends with the _dataType key itself, its value gone, and is
    // still accepted. The refused rows hold the same word in the wrong place: in a dictionary at
    // the root, as a string, or in a second dictionary after an empty first one. In the 8 KiB row
    // the three opening lines take 24 bytes and the blanks 8192, so with two tabs the key starts
    // at offset 8218, beyond the part that is looked at.
    const Row rows[] = {
        {"a report", Document({kHardware}), true},
        {"a report cut after its first key", FirstLines(kHead + kHardware, 6), true},
        {"the command line before the data type", Document({commandLine}), true},
        {"without a declaration", "<plist version=\"1.0\"><array><dict><key>_dataType</key>", true},
        {"a dictionary at the root",
         "<plist "
         "version=\"1.0\">\n<dict>\n\t<key>_dataType</key>\n\t<string>x</string>\n</dict>\n</"
         "plist>\n",
         false},
        {"an array of strings",
         "<plist>\n<array>\n\t<string>_dataType</string>\n</array>\n</plist>\n", false},
        {"the key only in a later dictionary",
         "<plist>\n<array>\n\t<dict>\n\t</dict>\n\t<dict>\n\t\t<key>_dataType</key>\n", false},
        {"the key past the first 8 KiB",
         "<plist>\n<array>\n\t<dict>\n" + std::string(8192, ' ') + "\t\t<key>_dataType</key>\n",
         false},
        {"system_profiler text",
         "Hardware:\n\n    Hardware Overview:\n\n      Model Name: MacBook Pro\n", false},
        {"empty", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Only recognition is asked for here; several accepted texts are incomplete and would give
        // a warning if they were read.
        EXPECT_EQ(LooksLikeSystemProfilerXml(row.text), row.expected);
    }
}

// Each value read out of the report by hand, its line in the comment.
TEST(SystemProfilerXmlCapture, MacBookPro83) {
    // The fixtures above are cuts, one of them with an address and one with a USB stick added.
    // Only this test shows that the sections are found among everything else a real report holds.
    const std::string text =
        testing_support::CaptureText("macbookpro8-3_10.6.6_system_profiler.spx");
    // An empty capture ends the test here with a plain message, instead of a mismatch that lists
    // every expected value as missing.
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(LooksLikeSystemProfilerXml(text));
    // The facts follow the enumerators, so the line numbers beside them jump; addresses and drives
    // follow the document, which is why the two SCSI disks stand before disk0 of the Serial-ATA
    // section. en1 gets its address from the network services alone. The camera and the audio
    // interface appear in no list, as neither has a disk. The empty list at the end asks for a
    // whole report without a single warning.
    const Read expected = {
        {{Fact::ModelIdentifier, "MacBookPro8,3"},                      // 33
         {Fact::SerialNumber, "C02F917PDF93"},                          // 45
         {Fact::HardwareUUID, "9A663E71-C20A-5B7C-AABD-82245D909FED"},  // 43
         {Fact::SystemVersion, "Mac OS X 10.6.6 (10J3210)"},            // 626
         {Fact::KernelVersion, "Darwin 10.7.1"},                        // 622
         {Fact::ComputerName, "Mattlth_i7"},                            // 624
         {Fact::UserName, "Matthew Hepworth (mattlth_i7)"},             // 632
         {Fact::Memory, "8 GB"},                                        // 41
         {Fact::TotalCores, "4"},                                       // 37
         {Fact::ProcessorName, "Intel Core i7"},                        // 25
         {Fact::ProcessorSpeed, "2.3 GHz"}},                            // 27; no bus speed, no
                                                                        // Hyper-Threading key
        {{"en0", "c8:2a:14:03:3a:ef"},                                  // 331, 300
         {"fw0", "70:cd:60:ff:fe:d0:f3:e6"},       // 374, 341: FireWire's eight bytes, as written
         {"en1", "e0:f8:47:22:b0:4e"}},            // 473, 395; the Wi-Fi section (5679) has none
        {{"disk1", std::nullopt},                  // 3605, SCSI, no serial
         {"disk2", std::nullopt},                  // 3685, SCSI, no serial
         {"disk0", "        11OS108STLOZ"},        // 4763, 4771, Serial-ATA
         {std::nullopt, "        UL21  020J66"}},  // 4849, the optical drive
        {}};
    // Compares everything at once, so a value read in addition, for example from a section that is
    // passed over today, fails here too and has to be added by hand from the capture.
    EXPECT_EQ(ReadOf(ReadSystemProfilerXml(text)), expected);
}

}  // namespace
